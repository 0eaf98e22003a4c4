import QtQuick
import QtTest
import MapLibre 4.0

// The map item of our MapLibre module, drawn off screen and probed pixel by pixel.
Item {
    id: root
    width: 512
    height: 256

    Component {
        id: mapComponent
        MapLibre {
            width: 256
            height: 256
            coordinate: [0, 0]
            zoomLevel: 4
        }
    }
    Component {
        id: clippedMap
        Item {
            property alias map: inner
            x: 200; y: 0; width: 256; height: 256
            clip: true
            MapLibre { id: inner; width: 400; height: 256; coordinate: [0, 0]; zoomLevel: 6 }
        }
    }
    Component {
        id: geojsonSource
        SourceParameter {
            type: "geojson"
            property string data: ""
        }
    }
    Component {
        id: imageSource
        SourceParameter {
            type: "image"
            property string url: ""
            property var coordinates: []
        }
    }
    Component {
        id: layerComponent
        LayerParameter {
            property string source: ""
        }
    }
    Component {
        id: filterComponent
        FilterParameter {}
    }
    Component {
        id: imageComponent
        ImageParameter {}
    }
    // Objects that declare again what the types have: the declared property is the one read.
    Component {
        id: redeclaredFilter
        FilterParameter {
            property var expression: ["==", ["get", "kind"], "b"]
        }
    }
    Component {
        id: redeclaredLayer
        LayerParameter {
            property string type: "fill"
            property var paint: ({ "fill-color": "#ff00ff" })
            property string source: ""
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "MapLibre"
        when: windowShown

        readonly property url plainStyle: Qt.resolvedUrl("maplibre/plain.style.json")
        readonly property url waterStyle: Qt.resolvedUrl("maplibre/water.style.json")
        readonly property color plainBg: "#2040a0"

        // Web Mercator, written out independently of the renderer: world pixels at a zoom.
        function world(lat, lon, z) {
            var s = 512 * Math.pow(2, z)
            var sin = Math.sin(lat * Math.PI / 180)
            return { x: (lon + 180) / 360 * s, y: (0.5 - Math.log((1 + sin) / (1 - sin)) / (4 * Math.PI)) * s }
        }
        function toScreen(lat, lon, cam, w, h) {
            var c = world(cam.lat, cam.lon, cam.zoom), p = world(lat, lon, cam.zoom)
            var dx = p.x - c.x, dy = p.y - c.y, a = -cam.bearing * Math.PI / 180
            return { x: w / 2 + dx * Math.cos(a) - dy * Math.sin(a), y: h / 2 + dx * Math.sin(a) + dy * Math.cos(a) }
        }
        function fromScreen(x, y, cam, w, h) {
            var c = world(cam.lat, cam.lon, cam.zoom), s = 512 * Math.pow(2, cam.zoom)
            var dx = x - w / 2, dy = y - h / 2, a = cam.bearing * Math.PI / 180
            var wx = c.x + dx * Math.cos(a) - dy * Math.sin(a), wy = c.y + dx * Math.sin(a) + dy * Math.cos(a)
            return { lat: Math.atan(Math.sinh(Math.PI * (1 - 2 * wy / s))) * 180 / Math.PI, lon: wx / s * 360 - 180 }
        }

        function makeMap(style, x) {
            var map = createTemporaryObject(mapComponent, root, { style: style === undefined ? plainStyle : style, x: x || 0 })
            verify(map)
            tryVerify(function () { return map.styleLoaded }, 5000, "the style loads")
            return map
        }
        function square(lat, lon, half, kind) {
            return JSON.stringify({ type: "Feature", properties: { kind: kind || "a" }, geometry: { type: "Polygon",
                coordinates: [[[lon - half, lat - half], [lon + half, lat - half], [lon + half, lat + half],
                               [lon - half, lat + half], [lon - half, lat - half]]] } })
        }
        function collection(features) { return '{"type":"FeatureCollection","features":[' + features.join(",") + ']}' }
        function near(c, expected) {
            var e = Qt.color(expected)
            return Math.abs(c.r - e.r) < 0.06 && Math.abs(c.g - e.g) < 0.06 && Math.abs(c.b - e.b) < 0.06
        }
        function pixel(map, x, y) { var g = grabImage(map); var p = g.pixel(Math.round(x), Math.round(y)); if (p === undefined) console.log("grab", g.width, g.height, x, y); return p }
        // Waits until the map shows `expected` at x, y (tiles are painted by workers).
        function expectColour(map, x, y, expected, what) {
            var last
            tryVerify(function () { last = pixel(map, x, y); return near(last, expected) }, 5000,
                      (what || "") + " at " + Math.round(x) + "," + Math.round(y) + " wants " + expected + ", shows " + last)
        }
        function addFill(map, id, source, colour, extra) {
            var props = { styleId: id, type: "fill", source: source, paint: { "fill-color": colour } }
            for (var k in extra) props[k] = extra[k]
            var layer = createTemporaryObject(layerComponent, root, props)
            map.addStyleParameter(layer)
            return layer
        }
        function addGeojson(map, id, data) {
            var src = createTemporaryObject(geojsonSource, root, { styleId: id, data: data })
            map.addStyleParameter(src)
            return src
        }

        function test_styleLoadsAndDrawsItsBackground() {
            var map = makeMap()
            expectColour(map, 128, 128, plainBg, "background")
            compare(map.coordinate[0], 0)
            compare(map.zoomLevel, 4)
        }

        // A map placed away from the window's corner, in a clipping parent, draws its pictures at
        // its own place and within the clip (pictures arrive after the first frame).
        function test_picturesKeepToTheMapsPlaceAndClip() {
            var holder = createTemporaryObject(clippedMap, root, {})
            holder.map.style = waterStyle
            tryVerify(function () { return holder.map.styleLoaded }, 5000, "the style loads")
            var check = function (x, y, expected, what) {
                var last
                tryVerify(function () { last = grabImage(root).pixel(x, y); return near(last, expected) }, 5000,
                          what + " at " + x + "," + y + " wants " + expected + ", shows " + last)
            }
            // The water square lies around the map's middle: 200 px into the map, 400 in the window.
            check(400, 128, "#00c0c0", "water in the map's middle")
            check(300, 20, "#f0f0f0", "background above the water")
            // Left of the holder nothing of the map shows (no water drawn from the window's corner),
            // in a picture that has the water drawn.
            var shot = grabImage(root)
            verify(near(shot.pixel(400, 128), "#00c0c0"), "the picture looked at has the water")
            for (var x = 10; x < 200; x += 30) {
                var p = shot.pixel(x, 128)
                verify(p === undefined || !near(p, "#00c0c0"), "no water left of the map at " + x)
            }
        }

        function test_geojsonFillAppearsWhereExpected() {
            var map = makeMap()
            map.coordinate = [38.97, -76.48]
            map.zoomLevel = 10
            addGeojson(map, "box", collection([square(39.0, -76.45, 0.02)]))
            addFill(map, "box-fill", "box", "#ff0000")
            var cam = { lat: 38.97, lon: -76.48, zoom: 10, bearing: 0 }
            var inside = toScreen(39.0, -76.45, cam, 256, 256)
            var outside = toScreen(38.95, -76.52, cam, 256, 256)
            expectColour(map, inside.x, inside.y, "#ff0000", "the square")
            expectColour(map, outside.x, outside.y, plainBg, "beside the square")
            // Its edges where Web Mercator puts them, to a pixel.
            var west = toScreen(39.0, -76.47, cam, 256, 256)
            expectColour(map, west.x + 1.5, west.y, "#ff0000", "just inside the west edge")
            expectColour(map, west.x - 1.5, west.y, plainBg, "just outside the west edge")
        }

        function test_changesApplyInPlaceWithoutReload() {
            var map = makeMap()
            var loads = createTemporaryObject(spyComponent, root, { target: map, signalName: "styleLoadedChanged" })
            var src = addGeojson(map, "box", collection([square(0, 0, 3)]))
            var layer = addFill(map, "box-fill", "box", "#ff0000")
            expectColour(map, 128, 128, "#ff0000", "the square")
            layer.paint = { "fill-color": "#00ff00" }
            expectColour(map, 128, 128, "#00ff00", "the new paint")
            // Colours as colour objects draw the same as texts.
            layer.paint = { "fill-color": Qt.rgba(0, 0, 1, 1) }
            expectColour(map, 128, 128, "#0000ff", "a colour object")
            // New data moves the square away.
            src.data = collection([square(5, 5, 1)])
            expectColour(map, 128, 128, plainBg, "where the square was")
            compare(loads.count, 0, "no style reload")
            verify(map.styleLoaded)
        }

        // Data coming faster than the map takes it (ships ten times a second) is taken at its
        // own pace, but what is shown in the end is always the latest.
        function test_quickDataChangesEndWithTheLatest() {
            var map = makeMap()
            var src = addGeojson(map, "box", collection([square(0, 0, 3)]))
            addFill(map, "box-fill", "box", "#ff0000")
            expectColour(map, 128, 128, "#ff0000", "the square")
            for (var i = 1; i <= 5; ++i)
                src.data = collection([square(5 * i, 5 * i, 1)])
            src.data = collection([square(0, 0, 3, "b")])
            src.data = collection([])
            expectColour(map, 128, 128, plainBg, "the last data: nothing")
            src.data = collection([square(0, 0, 3)])
            expectColour(map, 128, 128, "#ff0000", "the square again")
        }

        // Long data (the ships of a busy harbour) is read on a worker while frames go on. It shows
        // all the same, and short data set while a long one is being read is what stays.
        function test_longDataIsReadAsideAndTheLatestStays() {
            var map = makeMap()
            var src = addGeojson(map, "box", collection([square(0, 0, 3)]))
            addFill(map, "box-fill", "box", "#ff0000")
            expectColour(map, 128, 128, "#ff0000", "the square")
            var far = []
            for (var i = 0; i < 20000; ++i)
                far.push(square(-60 + (i % 200) * 0.01, 100 + Math.floor(i / 200) * 0.01, 0.001))
            wait(250)
            src.data = collection([square(5, 5, 1)].concat(far))
            expectColour(map, 128, 128, plainBg, "the long data, the square moved away")
            wait(250)
            src.data = collection([square(0, 0, 3)].concat(far))
            src.data = collection([square(5, 5, 1)])
            expectColour(map, 128, 128, plainBg, "the short data set last")
            wait(1000)
            verify(near(pixel(map, 128, 128), plainBg), "no older result put in after the latest")
        }

        // A map out of sight (the chart under another page) takes no data; shown again, it has
        // the latest, long or short.
        function test_hiddenMapShowsTheLatestDataWhenShown() {
            var map = makeMap()
            var src = addGeojson(map, "box", collection([square(0, 0, 3)]))
            addFill(map, "box-fill", "box", "#ff0000")
            expectColour(map, 128, 128, "#ff0000", "the square")
            var far = []
            for (var i = 0; i < 2000; ++i)
                far.push(square(-60 + (i % 200) * 0.01, 100 + Math.floor(i / 200) * 0.01, 0.001))
            map.visible = false
            src.data = collection([square(5, 5, 1)])
            src.data = collection([square(0, 0, 3)].concat(far))
            src.data = collection([])
            wait(300)
            map.visible = true
            expectColour(map, 128, 128, plainBg, "the last data while hidden: nothing")
            wait(500)
            verify(near(pixel(map, 128, 128), plainBg), "no older data put in after the latest")
            map.visible = false
            src.data = collection([square(0, 0, 3)].concat(far))
            wait(300)
            map.visible = true
            expectColour(map, 128, 128, "#ff0000", "long data set while hidden")
        }

        // Data from another object's property (the core's ships), read in C++ while the feed is on;
        // off, the declared data. Each change of the feed's property reaches the map.
        function test_sourceFedFromAnotherObject() {
            var map = makeMap()
            var feed = createTemporaryQmlObject("import QtQuick; QtObject { property string ships: '' }", root)
            feed.ships = collection([square(0, 0, 3)])
            var src = createTemporaryQmlObject("import MapLibre 4.0; SourceParameter { type: 'geojson'; styleId: 'fed'; feedProperty: 'ships'; property string data: '' }", root)
            src.feed = feed
            map.addStyleParameter(src)
            addFill(map, "fed-fill", "fed", "#ff0000")
            expectColour(map, 128, 128, plainBg, "the declared data while the feed is off")
            src.feedOn = true
            compare(JSON.parse(src.currentData()).features.length, 1)
            expectColour(map, 128, 128, "#ff0000", "the feed's square")
            feed.ships = collection([square(5, 5, 1)])
            expectColour(map, 128, 128, plainBg, "the feed's new data")
            feed.ships = collection([square(0, 0, 3)])
            expectColour(map, 128, 128, "#ff0000", "and again")
            src.feedOn = false
            expectColour(map, 128, 128, plainBg, "off again: the declared data")
            compare(src.currentData(), "")
        }

        function test_reloadReappliesInOrder_data() {
            return [{ tag: "same style again" , second: "water" }, { tag: "another style", second: "plain" }]
        }
        function test_reloadReappliesInOrder(data) {
            var map = makeMap(waterStyle)
            addGeojson(map, "a", collection([square(0, -2, 3)]))
            addGeojson(map, "b", collection([square(0, 2, 3)]))
            addFill(map, "fill-a", "a", "#ff0000")
            addFill(map, "fill-b", "b", "#00ff00")
            // The later layer lies over the earlier one where they overlap.
            expectColour(map, 128, 128, "#00ff00", "the overlap")
            map.style = data.second === "water" ? plainStyle : waterStyle
            tryVerify(function () { return map.styleLoaded }, 5000)
            map.style = data.second === "water" ? waterStyle : plainStyle
            tryVerify(function () { return map.styleLoaded }, 5000)
            var cam = { lat: 0, lon: 0, zoom: 4, bearing: 0 }
            var left = toScreen(0, -4, cam, 256, 256), right = toScreen(0, 4, cam, 256, 256)
            expectColour(map, 128, 128, "#00ff00", "the overlap after the reload")
            expectColour(map, left.x, left.y, "#ff0000", "the first square after the reload")
            expectColour(map, right.x, right.y, "#00ff00", "the second square after the reload")
        }

        function test_filterHidesFeatures() {
            var map = makeMap()
            addGeojson(map, "two", collection([square(0, -3, 1.5, "a"), square(0, 3, 1.5, "b")]))
            addFill(map, "two-fill", "two", "#ff0000")
            var cam = { lat: 0, lon: 0, zoom: 4, bearing: 0 }
            var a = toScreen(0, -3, cam, 256, 256), b = toScreen(0, 3, cam, 256, 256)
            expectColour(map, b.x, b.y, "#ff0000", "b before the filter")
            var filter = createTemporaryObject(filterComponent, root, { styleId: "two-fill", expression: ["==", ["get", "kind"], "a"] })
            map.addStyleParameter(filter)
            expectColour(map, b.x, b.y, plainBg, "b filtered out")
            expectColour(map, a.x, a.y, "#ff0000", "a kept")
            filter.expression = ["==", ["get", "kind"], "b"]
            expectColour(map, a.x, a.y, plainBg, "a filtered out")
            expectColour(map, b.x, b.y, "#ff0000", "b back")
        }

        function test_declaredPropertiesAreRead() {
            var map = makeMap()
            addGeojson(map, "two", collection([square(0, -3, 1.5, "a"), square(0, 3, 1.5, "b")]))
            var layer = createTemporaryObject(redeclaredLayer, root, { styleId: "two-fill", source: "two" })
            map.addStyleParameter(layer)
            var cam = { lat: 0, lon: 0, zoom: 4, bearing: 0 }
            var a = toScreen(0, -3, cam, 256, 256), b = toScreen(0, 3, cam, 256, 256)
            expectColour(map, a.x, a.y, "#ff00ff", "a in the declared paint")
            map.addStyleParameter(createTemporaryObject(redeclaredFilter, root, { styleId: "two-fill" }))
            expectColour(map, a.x, a.y, plainBg, "a hidden by the declared filter")
            expectColour(map, b.x, b.y, "#ff00ff", "b kept")
            layer.paint = { "fill-color": "#00ff00" }
            expectColour(map, b.x, b.y, "#00ff00", "a change of the declared paint")
        }

        function test_dormantObjectAppliesWhenAStyleHasItsTarget() {
            var map = makeMap()
            // The style has no "water" layer yet: both objects wait.
            var filter = createTemporaryObject(filterComponent, root, { styleId: "water", expression: ["==", ["get", "kind"], "shallow"] })
            map.addStyleParameter(filter)
            expectColour(map, 128, 128, plainBg)
            map.style = waterStyle
            tryVerify(function () { return map.styleLoaded }, 5000)
            // The filter hides the style's only (deep) water feature: the background shows.
            expectColour(map, 128, 128, "#f0f0f0", "water hidden by the waiting filter")
            map.removeStyleParameter(filter)
            map.style = plainStyle
            tryVerify(function () { return map.styleLoaded }, 5000)
            map.style = waterStyle
            tryVerify(function () { return map.styleLoaded }, 5000)
            expectColour(map, 128, 128, "#00c0c0", "water without the removed filter")
        }

        // An object that restyles a layer the style does not have yet (the window names the
        // chart set's layers before its style loads) waits without a warning.
        function test_restylingObjectWaitsQuietlyForItsLayer() {
            failOnWarning(/missing source/)
            var map = makeMap()
            addFill(map, "water", "", "#800080")
            expectColour(map, 128, 128, plainBg, "nothing drawn for a layer the style lacks")
            map.style = waterStyle
            tryVerify(function () { return map.styleLoaded }, 5000)
            expectColour(map, 128, 128, "#800080", "the style's layer in the waiting object's paint")
        }

        function test_objectNamingAStyleLayerModifiesAndRemovesIt() {
            var map = makeMap(waterStyle)
            expectColour(map, 128, 128, "#00c0c0", "the style's water")
            var layer = addFill(map, "water", "", "#800080")
            expectColour(map, 128, 128, "#800080", "the style's layer in the object's paint")
            map.removeStyleParameter(layer)
            expectColour(map, 128, 128, "#f0f0f0", "the layer taken off")
        }

        function test_removingAFilterRestoresTheLayersOwnAtOnce() {
            var map = makeMap(Qt.resolvedUrl("maplibre/filtered.style.json"))
            var loads = createTemporaryObject(spyComponent, root, { target: map, signalName: "styleLoadedChanged" })
            var cam = { lat: 0, lon: 0, zoom: 4, bearing: 0 }
            var shallow = toScreen(0, 4, cam, 256, 256)
            // The style's own filter keeps only the deep feature.
            expectColour(map, 128, 128, "#00c0c0", "deep water")
            expectColour(map, shallow.x, shallow.y, "#f0f0f0", "shallow water hidden by the style")
            var filter = createTemporaryObject(filterComponent, root, { styleId: "water", expression: ["==", ["get", "kind"], "shallow"] })
            map.addStyleParameter(filter)
            expectColour(map, shallow.x, shallow.y, "#00c0c0", "shallow water under the object's filter")
            expectColour(map, 128, 128, "#f0f0f0", "deep water hidden")
            map.removeStyleParameter(filter)
            expectColour(map, 128, 128, "#00c0c0", "deep water back")
            expectColour(map, shallow.x, shallow.y, "#f0f0f0", "the style's filter, not none")
            compare(loads.count, 0, "no style reload")

            // Filters stacked on a layer of objects: removing the later one leaves the earlier.
            addGeojson(map, "two", collection([square(0, -3, 1.5, "a"), square(0, 3, 1.5, "b")]))
            addFill(map, "two-fill", "two", "#ff0000")
            var a = toScreen(0, -3, cam, 256, 256), b = toScreen(0, 3, cam, 256, 256)
            var onlyA = createTemporaryObject(filterComponent, root, { styleId: "two-fill", expression: ["==", ["get", "kind"], "a"] })
            var none = createTemporaryObject(filterComponent, root, { styleId: "two-fill", expression: ["==", ["get", "kind"], "c"] })
            map.addStyleParameter(onlyA)
            map.addStyleParameter(none)
            expectColour(map, a.x, a.y, "#f0f0f0", "a hidden by the later filter")
            map.removeStyleParameter(none)
            expectColour(map, a.x, a.y, "#ff0000", "a under the earlier filter")
            expectColour(map, b.x, b.y, "#f0f0f0", "b still hidden by it")
            map.removeStyleParameter(onlyA)
            expectColour(map, b.x, b.y, "#ff0000", "b without filters")
            compare(loads.count, 0, "no style reload")
        }

        // Tile edges that fall on a pixel's centre at a fractional zoom, across and down, and
        // tiles turned with the map.
        function test_tilesMeetWithoutSeams_data() {
            return [{ tag: "4.3 across", zoom: 4.3, dx: 0, dy: 0.5 }, { tag: "3.7 down", zoom: 3.7, dx: 0.5, dy: 0 },
                    { tag: "5.5 both", zoom: 5.5, dx: 0.5, dy: 0.5 }, { tag: "4.25 near", zoom: 4.25, dx: 0.49, dy: 0.51 },
                    { tag: "4.3 turned", zoom: 4.3, dx: 0.5, dy: 0.5, bearing: 30 },
                    { tag: "3.6 turned", zoom: 3.6, dx: 0.5, dy: 0.5, bearing: -45 }]
        }
        function test_tilesMeetWithoutSeams(data) {
            var map = makeMap()
            var bearing = data.bearing || 0
            // The tile corner at 0, 0 lies half a pixel off the map's centre.
            var centre = fromScreen(128 + data.dx, 128 + data.dy, { lat: 0, lon: 0, zoom: data.zoom, bearing: bearing }, 256, 256)
            map.easeTo({ center: [centre.lat, centre.lon], zoom: data.zoom, bearing: bearing })
            addGeojson(map, "land", collection([square(0, 0, 20)]))
            addFill(map, "land-fill", "land", "#ff0000")
            expectColour(map, 100, 100, "#ff0000", "land")
            // Every pixel: the square covers the whole map.
            tryVerify(function () {
                var g = grabImage(map)
                for (var y = 0; y < 256; ++y)
                    for (var x = 0; x < 256; ++x)
                        if (!near(g.pixel(x, y), "#ff0000")) return false
                return true
            }, 3000, "tiles meet without a seam")
        }

        function test_removingASourceInUseIsNoError() {
            var map = makeMap()
            var src = addGeojson(map, "box", collection([square(0, 0, 3)]))
            var layer = addFill(map, "box-fill", "box", "#ff0000")
            expectColour(map, 128, 128, "#ff0000")
            map.removeStyleParameter(src)
            expectColour(map, 128, 128, plainBg, "the layer without its source")
            map.addStyleParameter(src)
            expectColour(map, 128, 128, "#ff0000", "the source back")
            map.removeStyleParameter(layer)
            expectColour(map, 128, 128, plainBg)
        }

        function test_imageSourceSwapsOnlyOnceTheNewPictureLoaded() {
            var map = makeMap()
            var corners = [[-5, 5], [5, 5], [5, -5], [-5, -5]]
            var src = createTemporaryObject(imageSource, root, { styleId: "pic", url: Qt.resolvedUrl("maplibre/red.png"), coordinates: corners })
            map.addStyleParameter(src)
            var layer = createTemporaryObject(layerComponent, root, { styleId: "pic-layer", type: "raster", source: "pic" })
            map.addStyleParameter(layer)
            expectColour(map, 128, 128, "#ff0000", "the first picture")
            src.url = Qt.resolvedUrl("maplibre/green.png")
            // Meanwhile the old picture stays: never a gap.
            verify(!near(pixel(map, 128, 128), plainBg), "the old picture while the new one loads")
            expectColour(map, 128, 128, "#00ff00", "the new picture")
            // New corners apply at once.
            src.coordinates = [[3, 2], [5, 2], [5, -2], [3, -2]]
            var cam = { lat: 0, lon: 0, zoom: 4, bearing: 0 }
            var moved = toScreen(0, 4, cam, 256, 256)
            expectColour(map, moved.x, moved.y, "#00ff00", "the picture at its new corners")
            expectColour(map, 128, 128, plainBg, "where the picture was")
            // A picture that cannot be read leaves the last one.
            loggedMessages.start()
            src.url = Qt.resolvedUrl("maplibre/missing.png")
            // The failed load ends with its warning: only then has the picture had its chance to go.
            tryVerify(function () { return loggedMessages.count("pic: cannot read the picture .*missing.png") > 0 }, 5000,
                      "the missing picture reported")
            waitForRendering(map, 5000)
            expectColour(map, moved.x, moved.y, "#00ff00", "after a missing picture")
        }

        function test_imagesForIcons() {
            var map = makeMap()
            var image = createTemporaryObject(imageComponent, root, { styleId: "dot", source: Qt.resolvedUrl("maplibre/red.png") })
            map.addStyleParameter(image)
            addGeojson(map, "points", collection(['{"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[0,0]}}']))
            var layer = createTemporaryObject(layerComponent, root, { styleId: "icons", type: "symbol", source: "points",
                                                                      layout: { "icon-image": "dot", "icon-size": 2 } })
            map.addStyleParameter(layer)
            expectColour(map, 128, 128, "#ff0000", "the icon")
            expectColour(map, 128 + 12, 128, plainBg, "beside the 16-pixel icon")
        }

        function test_badInputIsReportedAndHarmless() {
            var map = makeMap()
            // A style that cannot be read: said so, the old map stays.
            ignoreWarning(new RegExp("MapLibre: cannot load the style .*broken.style.json"))
            loggedMessages.start()
            map.style = Qt.resolvedUrl("maplibre/broken.style.json")
            // The refusal is the load's end: by then a loaded style would show.
            tryVerify(function () { return loggedMessages.count("cannot load the style .*broken.style.json") > 0 }, 5000,
                      "the broken style reported")
            verify(!map.styleLoaded)
            expectColour(map, 128, 128, plainBg, "the old map")
            map.style = waterStyle
            tryVerify(function () { return map.styleLoaded }, 5000, "a good style after a bad one")
            // Data, paint and filters that are not what they should be: said so, nothing drawn.
            ignoreWarning(new RegExp("MapLibre: bad: "))
            addGeojson(map, "bad", "{not json")
            ignoreWarning(new RegExp("MapLibre: bad-fill: "))
            addFill(map, "bad-fill", "bad", ["no-such-operator", 1])
            ignoreWarning(new RegExp("MapLibre: water: "))
            map.addStyleParameter(createTemporaryObject(filterComponent, root, { styleId: "water", expression: ["==", 1] }))
            ignoreWarning(new RegExp("MapLibre: pic: an image source needs four"))
            map.addStyleParameter(createTemporaryObject(imageSource, root, { styleId: "pic", url: Qt.resolvedUrl("maplibre/red.png"), coordinates: [[0, 0]] }))
            expectColour(map, 128, 128, "#00c0c0", "the style's water, untouched")
            verify(map.styleLoaded)
        }

        function test_cameraWritesTakeEffectAtOnce() {
            var map = makeMap()
            var moves = createTemporaryObject(spyComponent, root, { target: map, signalName: "coordinateChanged" })
            var zooms = createTemporaryObject(spyComponent, root, { target: map, signalName: "zoomLevelChanged" })
            map.coordinate = [12.5, -45.25]
            compare(map.coordinate[0], 12.5)
            compare(map.coordinate[1], -45.25)
            compare(moves.count, 1)
            map.zoomLevel = 7.5
            compare(map.zoomLevel, 7.5)
            compare(zooms.count, 1)
            map.easeTo({ center: [1, 2], zoom: 3 }, { duration: 0 })
            compare(map.coordinate[0], 1)
            compare(map.coordinate[1], 2)
            compare(map.zoomLevel, 3)
            // With a duration the camera glides there.
            map.easeTo({ center: [3, 4], zoom: 5 }, { duration: 150 })
            tryVerify(function () { return map.zoomLevel === 5 }, 2000)
            fuzzyCompare(map.coordinate[0], 3, 1e-12)
            fuzzyCompare(map.coordinate[1], 4, 1e-12)
            // Nonsense is refused, the camera is kept.
            map.coordinate = [NaN, 0]
            compare(map.coordinate[0], 3)
            map.zoomLevel = 40
            compare(map.zoomLevel, 24)
        }

        function test_bearingTurnsTheMap() {
            var map = makeMap()
            addGeojson(map, "east", collection([square(0, 4, 1)]))
            addFill(map, "east-fill", "east", "#ff0000")
            var north = toScreen(0, 4, { lat: 0, lon: 0, zoom: 4, bearing: 0 }, 256, 256)
            expectColour(map, north.x, north.y, "#ff0000", "east of the centre, north up")
            map.easeTo({ bearing: 90 }, { duration: 0 })
            var turned = toScreen(0, 4, { lat: 0, lon: 0, zoom: 4, bearing: 90 }, 256, 256)
            verify(turned.y < 100, "east is up when the map heads east")
            expectColour(map, turned.x, turned.y, "#ff0000", "east of the centre, east up")
            expectColour(map, north.x, north.y, plainBg, "where it was north up")
        }

        function test_screenAndPositionRoundTrips_data() {
            var out = []
            var zooms = [2, 9.25, 14, 18.5]
            var bearings = [0, 33, -120, 180]
            for (var i = 0; i < zooms.length; ++i)
                for (var j = 0; j < bearings.length; ++j)
                    out.push({ tag: "zoom " + zooms[i] + " bearing " + bearings[j], zoom: zooms[i], bearing: bearings[j] })
            return out
        }
        function test_screenAndPositionRoundTrips(data) {
            var map = createTemporaryObject(mapComponent, root, {})
            var lat0 = 38.97, lon0 = -76.48
            map.easeTo({ center: [lat0, lon0], zoom: data.zoom, bearing: data.bearing }, { duration: 0 })
            var cam = { lat: lat0, lon: lon0, zoom: data.zoom, bearing: data.bearing }
            var points = [[10, 20], [250, 3], [128, 200], [-40, 300]]
            for (var i = 0; i < points.length; ++i) {
                var p = points[i]
                var expected = fromScreen(p[0], p[1], cam, 256, 256)
                // The place under p comes to the centre.
                map.pan(Qt.point(128 - p[0], 128 - p[1]))
                verify(Math.abs(map.coordinate[0] - expected.lat) < 1e-9, "latitude " + map.coordinate[0] + " vs " + expected.lat)
                verify(Math.abs(map.coordinate[1] - expected.lon) < 1e-9, "longitude " + map.coordinate[1] + " vs " + expected.lon)
                // The old centre moved by the same offset.
                var moved = toScreen(lat0, lon0, { lat: map.coordinate[0], lon: map.coordinate[1], zoom: data.zoom, bearing: data.bearing }, 256, 256)
                verify(Math.abs(moved.x - (256 - p[0])) < 1e-5 && Math.abs(moved.y - (256 - p[1])) < 1e-5, "screen " + moved.x + "," + moved.y)
                map.pan(Qt.point(p[0] - 128, p[1] - 128))
                verify(Math.abs(map.coordinate[0] - lat0) < 1e-9 && Math.abs(map.coordinate[1] - lon0) < 1e-9,
                       "back at " + map.coordinate[0] + "," + map.coordinate[1])
            }
            // scale keeps the place under its centre point.
            var about = fromScreen(40, 60, cam, 256, 256)
            map.scale(2.5, Qt.point(40, 60))
            fuzzyCompare(map.zoomLevel, data.zoom + Math.log(2.5) / Math.LN2, 1e-12)
            var there = toScreen(about.lat, about.lon, { lat: map.coordinate[0], lon: map.coordinate[1], zoom: map.zoomLevel, bearing: data.bearing }, 256, 256)
            verify(Math.abs(there.x - 40) < 1e-5 && Math.abs(there.y - 60) < 1e-5, "scaled about " + there.x + "," + there.y)
        }

        function test_mapsShareTheirCaches() {
            var a = makeMap(waterStyle)
            var b = makeMap(waterStyle, 256)
            expectColour(a, 128, 128, "#00c0c0")
            expectColour(b, 128, 128, "#00c0c0")
            // Each keeps its own objects.
            addGeojson(a, "box", collection([square(0, 0, 3)]))
            addFill(a, "box-fill", "box", "#ff0000")
            expectColour(a, 128, 128, "#ff0000")
            expectColour(b, 128, 128, "#00c0c0", "the other map without the object")
        }

        function test_mapsOfAWindowShareTheirTextures() {
            var a = makeMap(waterStyle)
            a.coordinate = [0.5, 0.5]
            a.zoomLevel = 5.25
            // A complete frame: every tile shows its own picture, all of them uploaded.
            var complete = function (map, what) {
                expectColour(map, 128, 128, "#00c0c0", what)
                tryVerify(function () { grabImage(map); return map.lastFrameComplete() }, 5000, what + " drawn complete")
            }
            complete(a, "the first map")
            var first = a.textureUploads()
            verify(first > 0, "the first map's pictures uploaded")
            // Its zooms were set before it drew (its start, then 5.25): one step, painted and
            // uploaded at once, nothing again once the zoom has settled.
            tryVerify(function () { grabImage(a); return a.zoomSettled() && a.lastFrameComplete() }, 5000, "the first map settled")
            grabImage(a)
            var before = a.textureUploads()
            compare(before, first, "nothing uploaded again once the first map's zoom settled")
            // The same tiles in a second map: their pictures are on the graphics card already.
            var b = createTemporaryObject(mapComponent, root, { style: waterStyle, x: 256, coordinate: [0.5, 0.5], zoomLevel: 5.25 })
            tryVerify(function () { return b.styleLoaded }, 5000)
            // Once the second map has drawn a complete frame with its zoom settled it has had
            // every chance to upload.
            complete(b, "the second map")
            tryVerify(function () { grabImage(b); return b.zoomSettled() && b.lastFrameComplete() }, 5000, "the second map settled")
            grabImage(b)
            compare(a.textureUploads(), before, "no texture uploaded again")
            // Either map going leaves the other's textures in place.
            a.destroy()
            wait(100)
            b.pan(Qt.point(1, 0))
            expectColour(b, 128, 128, "#00c0c0", "the second map after the first went")
        }

        function test_aHiddenMapKeepsOnlyTheTexturesItShows() {
            // A picture on the chart (a live layer's textures go at once), tiles of it either way.
            var a = makeMap()
            a.addStyleParameter(createTemporaryObject(imageSource, root, { styleId: "pic", url: Qt.resolvedUrl("maplibre/red.png"),
                                                                           coordinates: [[-5, 5], [5, 5], [5, -5], [-5, -5]] }))
            a.addStyleParameter(createTemporaryObject(layerComponent, root, { styleId: "pic-layer", type: "raster", source: "pic" }))
            a.coordinate = [0, 0]
            a.zoomLevel = 9.25
            var settled = function (what) {
                expectColour(a, 128, 128, "#ff0000", what)
                tryVerify(function () { grabImage(a); return a.zoomSettled() && a.lastFrameComplete() }, 5000, what + " settled")
                grabImage(a)
                return a.textureUploads()
            }
            settled("the start")
            // Away and back in sight: the start's textures wait in the window's store.
            a.pan(Qt.point(600, 0))
            var away = settled("away from the start")
            a.pan(Qt.point(-600, 0))
            compare(settled("back at the start"), away, "the start's textures kept while the map shows")
            a.pan(Qt.point(600, 0))
            away = settled("away again")
            // Out of sight, what it shows stays and the rest goes.
            a.visible = false
            wait(200)
            a.visible = true
            compare(settled("shown again"), away, "what it showed is still uploaded")
            a.pan(Qt.point(-600, 0))
            verify(settled("back at the start after it was hidden") > away, "the start's textures went while it was hidden")
        }
    }
}
