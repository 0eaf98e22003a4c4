.pragma library
// Every setting's default is written once, in the core's registry, and reaches the window in the
// settings schema (core.settingsSchema). The window reads a missing value's default from there,
// so a default changed in the registry changes everywhere.

// The default of `key` among the schema's rows, or undefined where the schema has no such row.
function of(schema, key) {
    for (var i = 0; schema && i < schema.length; ++i)
        if (schema[i] && schema[i].key === key) return schema[i]["default"]
    return undefined
}

// A setting's value as the core holds it, else its default.
function value(core, key) {
    var v = core && core.settings ? core.settings[key] : undefined
    return v === undefined || v === null ? of(core ? core.settingsSchema : null, key) : v
}

// A number setting's value, else its default where the value is missing or not a number.
function number(core, key) {
    var v = core && core.settings ? core.settings[key] : undefined
    return Number(typeof v === "number" && isFinite(v) ? v : of(core ? core.settingsSchema : null, key))
}

// The settings with the schema's default in place of each value the state does not hold.
function filled(settings, schema) {
    var all = {}
    for (var i = 0; schema && i < schema.length; ++i)
        if (schema[i] && schema[i].key !== undefined) all[schema[i].key] = schema[i]["default"]
    for (var key in settings || {})
        if (settings[key] !== undefined && settings[key] !== null) all[key] = settings[key]
    return all
}
