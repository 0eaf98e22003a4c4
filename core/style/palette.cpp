// The one palette rule: day colours are designed once and turned into dusk and night colours
// in OKLab, all in single precision so that every caller gets the same bytes.
#include <cmath>

#include "style/style.h"

namespace navorin {
namespace {

// floor and ceiling bound the lightness of normal colours and exponent bends the curve between
// them. chroma scales the colour strength of normal and keep colours; keep_factor and vivid_factor
// scale lightness for those roles. green and blue dim these channels in linear light.
struct ModeParams {
  float floor, ceiling, exponent, chroma, keep_factor, vivid_factor, green, blue;
};

// With exponent 1 and both channel factors 1, dusk inverts lightness along a straight line and
// adds no tint.
constexpr ModeParams kDusk{0.17f, 0.82f, 1.0f, 0.85f, 0.8f, 0.9f, 1.0f, 1.0f};
// An exponent below 1 lifts the middle: t = 0.5 gives about 0.68, so L2 is about 0.42 where a
// straight line would give 0.31. The channel factors pull night colours towards red.
constexpr ModeParams kNight{0.02f, 0.6f, 0.55f, 0.7f, 0.5f, 0.8f, 0.6f, 0.4f};

// Each step is its own statement with a float result so that nothing is fused or kept wider.
float to_linear(std::uint8_t c) {
  float x = static_cast<float>(c) / 255.0f;
  if (x <= 0.04045f) return x / 12.92f;
  float t = x + 0.055f;
  t = t / 1.055f;
  return std::pow(static_cast<float>(t), 2.4f);
}

float to_srgb(float x) {
  // Clamping must come before std::pow: in_gamut lets values slightly outside 0 to 1 through, and
  // a negative base with this exponent would give NaN.
  if (x < 0.0f) x = 0.0f;
  if (x > 1.0f) x = 1.0f;
  if (x <= 0.0031308f) return 12.92f * x;
  float p = std::pow(x, 0.41666666f);
  float m = 1.055f * p;
  return m - 0.055f;
}

std::uint8_t to_byte(float x) {
  float v = x * 255.0f;
  float r = std::round(static_cast<float>(v));
  if (r > 255.0f) r = 255.0f;
  if (r < 0.0f) r = 0.0f;
  return static_cast<std::uint8_t>(r);
}

// Row · vector with each product and sum rounded to single precision in order.
float dot3(float m0, float m1, float m2, float x, float y, float z) {
  float a = m0 * x;
  float b = m1 * y;
  float c = m2 * z;
  float s = a + b;
  s = s + c;
  return s;
}

// Lightness l runs from about 0 for black to about 1 for white; a and b carry the colour, and both
// are 0 for grey.
struct Lab {
  float l, a, b;
};

Lab linear_to_oklab(float r, float g, float b) {
  float l = dot3(0.4122214708f, 0.5363325363f, 0.0514459929f, r, g, b);
  float m = dot3(0.2119034982f, 0.6806995451f, 0.1073969566f, r, g, b);
  float s = dot3(0.0883024619f, 0.2817188376f, 0.6299787005f, r, g, b);
  float l_ = std::cbrt(l), m_ = std::cbrt(m), s_ = std::cbrt(s);
  return {dot3(0.2104542553f, 0.7936177850f, -0.0040720468f, l_, m_, s_),
          dot3(1.9779984951f, -2.4285922050f, 0.4505937099f, l_, m_, s_),
          dot3(0.0259040371f, 0.7827717662f, -0.8086757660f, l_, m_, s_)};
}

// Undoes linear_to_oklab: mix, cube, mix again. The results aren't clamped and can lie outside 0
// to 1, which is what in_gamut tests.
void oklab_to_linear(float L, float a, float b, float out[3]) {
  float l_ = dot3(1.0f, 0.3963377774f, 0.2158037573f, L, a, b);
  float m_ = dot3(1.0f, -0.1055613458f, -0.0638541728f, L, a, b);
  float s_ = dot3(1.0f, -0.0894841775f, -1.2914855480f, L, a, b);
  float l = l_ * l_;
  l = l * l_;
  float m = m_ * m_;
  m = m * m_;
  float s = s_ * s_;
  s = s * s_;
  out[0] = dot3(4.0767416621f, -3.3077115913f, 0.2309699292f, l, m, s);
  out[1] = dot3(-1.2684380046f, 2.6097574011f, -0.3413193965f, l, m, s);
  out[2] = dot3(-0.0041960863f, -0.7034186147f, 1.7076147010f, l, m, s);
}

bool in_gamut(const float c[3]) {
  // The margin of 0.001 absorbs rounding in the matrices, so plain white isn't taken as out of
  // range. The negated test also makes NaN fail.
  for (int i = 0; i < 3; ++i)
    if (!(c[i] >= -0.001f && c[i] <= 1.001f)) return false;
  return true;
}

}  // namespace

Rgb palette_colour(Rgb colour, int mode, ColourRole role) {
  if (mode == 0) return colour;
  const ModeParams& p = mode == 1 ? kDusk : kNight;
  // Folding unknown roles into normal first means that the switch always sets L2.
  if (role != ColourRole::keep && role != ColourRole::vivid) role = ColourRole::normal;

  Lab lab = linear_to_oklab(to_linear(colour.r), to_linear(colour.g), to_linear(colour.b));
  float L2 = 0.0f;
  switch (role) {
    case ColourRole::normal: {
      // Normal colours swap light and dark: at dusk white has t = 0 and L2 = 0.17, black t = 1 and
      // L2 = 0.82. The clamp matters because rounding can push t just below 0, where the night
      // exponent would give NaN.
      float t = 1.0f - lab.l;
      if (t < 0.0f) t = 0.0f;
      if (t > 1.0f) t = 1.0f;
      float tp = std::pow(static_cast<float>(t), p.exponent);
      float span = p.ceiling - p.floor;
      float prod = span * tp;
      L2 = p.floor + prod;
      break;
    }
    // Keep and vivid only scale lightness, so light colours stay lighter than dark ones.
    case ColourRole::keep: L2 = lab.l * p.keep_factor; break;
    case ColourRole::vivid: L2 = lab.l * p.vivid_factor; break;
  }
  float a2 = lab.a, b2 = lab.b;
  if (role != ColourRole::vivid) {
    a2 = lab.a * p.chroma;
    b2 = lab.b * p.chroma;
  }

  float rgb[3];
  // Some lightness and colour pairs have no RGB value. Each round cuts a and b by a fifth and
  // leaves the lightness alone, from full strength down to about 0.09, and the first fit wins.
  bool fitted = false;
  float k = 1.0f;
  for (int attempt = 0; attempt < 12; ++attempt) {
    float ka = k * a2;
    float kb = k * b2;
    oklab_to_linear(L2, ka, kb, rgb);
    if (in_gamut(rgb)) {
      fitted = true;
      break;
    }
    k = k * 0.8f;
  }
  // When no attempt fits, a grey of the same lightness stands in.
  if (!fitted) oklab_to_linear(L2, 0.0f, 0.0f, rgb);

  // Works on linear values, before to_srgb. Keep white at night has 0.125 in each channel; the
  // factors make that 0.125, 0.075 and 0.05, which is #634d3f. Vivid colours skip the tint.
  if (role != ColourRole::vivid) {
    rgb[1] = rgb[1] * p.green;
    rgb[2] = rgb[2] * p.blue;
  }
  return {to_byte(to_srgb(rgb[0])), to_byte(to_srgb(rgb[1])), to_byte(to_srgb(rgb[2]))};
}

int palette_mode(std::string_view palette) {
  if (palette == "dusk") return 1;
  if (palette == "night") return 2;
  return 0;
}

namespace {
std::uint32_t palette_rgb_in(std::uint32_t rgb, std::string_view palette, ColourRole role) {
  // The masks drop the top byte, so a value with extra high bits gives the same colour as one
  // without.
  Rgb c{static_cast<std::uint8_t>((rgb >> 16) & 0xff), static_cast<std::uint8_t>((rgb >> 8) & 0xff),
        static_cast<std::uint8_t>(rgb & 0xff)};
  Rgb out = palette_colour(c, palette_mode(palette), role);
  return (std::uint32_t{out.r} << 16) | (std::uint32_t{out.g} << 8) | out.b;
}
}  // namespace

std::uint32_t palette_rgb(std::uint32_t rgb, std::string_view palette, bool keep) {
  return palette_rgb_in(rgb, palette, keep ? ColourRole::keep : ColourRole::normal);
}

std::uint32_t palette_rgb_vivid(std::uint32_t rgb, std::string_view palette) {
  return palette_rgb_in(rgb, palette, ColourRole::vivid);
}

}  // namespace navorin
