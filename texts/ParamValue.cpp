#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/text/CNumber.h"
#include "texts/ValueTextRenderer.h"
#include "texts/detail/TextSink.h"

namespace {

using texts::TextSink;

constexpr WORD kFinePressureMode = 2;
constexpr float kCap = 100000000.0f;

// Code 90: the numbers of the active situations, "3,17"; an empty list is "-".
int FormatSituationList(const PARAM_VALUE& value, TextSink& sink) {
  const std::size_t count = value.pList ? value.dwListLength / sizeof(WORD) : 0;
  if (count == 0) {
    sink.Append("-");
    return sink.Result(1);
  }
  char item[16];
  for (std::size_t i = 0; i < count; ++i) {
    cnum::FormatTo(item, sizeof item, i + 1 < count ? "%u," : "%u", unsigned{value.pList[i]});
    sink.Append(item);
  }
  return sink.Result(1);
}

// Codes 1 and 91. Minutes are widened before they are turned into seconds: a DWORD of minutes times
// 60 does not fit 32 bits.
int FormatDuration(const PARAM_VALUE& value, WORD code, WORD variant, WORD source, TextSink& sink) {
  std::uint64_t seconds = value.dwValue;
  if (source == 1 || source == 2) seconds *= 60;
  const auto hours = static_cast<unsigned long long>(seconds / 3600);
  const auto minutes = static_cast<unsigned long long>(seconds / 60 % 60);
  const auto rest = static_cast<unsigned long long>(seconds % 60);
  char text[48];
  if (code == PC_PP) {
    if (variant == 1)
      cnum::FormatTo(text, sizeof text, "%02llu-%02llu", hours, minutes);
    else if (variant == 2)
      cnum::FormatTo(text, sizeof text, "%02llu:%02llu", hours, minutes);
    else
      cnum::FormatTo(text, sizeof text, "%02llu:%02llu:%02llu", hours, minutes, rest);
  } else {
    if (variant == 1)
      cnum::FormatTo(text, sizeof text, "%03llu-%02llu", hours, minutes);
    else
      cnum::FormatTo(text, sizeof text, "%03llu:%02llu:%02llu", hours, minutes, rest);
  }
  sink.Append(text);
  return sink.Result(1);
}

// Decimals by the magnitude of the raw value; -1 for a code without a text rule.
int DecimalsOf(WORD code, WORD pressureMode, float magnitude) {
  auto byLimits = [magnitude](std::initializer_list<float> limits) {
    int decimals = static_cast<int>(limits.size());
    for (float limit : limits) {
      if (magnitude < limit) return decimals;
      --decimals;
    }
    return 0;
  };
  switch (code) {
    case PC_Pa:
    case PC_P:
      if (pressureMode == kFinePressureMode) return byLimits({1, 10, 100, 1000});
      return byLimits({10000, 100000, 1000000});
    case PC_V:
    case PC_Vs:
    case PC_M:
    case PC_Vov:
    case PC_Wt:
    case PC_We:
    case PC_Wec:
    case PC_Wem:
    case PC_Wel: return byLimits({10000, 100000, 1000000});
    case PC_Tx:
    case PC_Tn:
    case PC_T:
    case PC_Tbk:
    case PC_dT: return 1;
    case PC_dP:
    case PC_Q:
    case PC_Qs:
    case PC_G:
    case PC_Nt:
    case PC_Ne: return byLimits({1, 10, 100, 1000, 10000});
    case PC_Tint: return 2;
    case PC_C:
    case PC_Rs:
    case PC_NN2:
    case PC_NCO2: return 7;
    default: return -1;
  }
}

// The stored value in the display unit. The factors are single-precision, as the stored values are.
float ToDisplayUnit(float raw, WORD code, WORD variant, WORD source) {
  switch (code) {
    case PC_V:
    case PC_Vs:
    case PC_Vov:
      if (variant == 1 && source == 0) return raw * 0.001f;
      if (variant == 0 && source == 1) return raw * 1000.0f;
      return raw;
    case PC_Nt:
    case PC_Wt:
      if (variant == 1 && source == 0) return raw * 0.2388459f;
      if (variant == 0 && source == 1) return raw * 4.1868f;
      return raw;
    default: return raw;
  }
}

// Fixed notation with exact ties rounded away from zero. A float times 10^7 or less is exact in a
// double (24 + 17 significant bits), so the rounding works on the exact value and never on a printed
// approximation; the result stays below 2^53 for every value under the cap.
void AppendFixed(float value, int decimals, TextSink& sink) {
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
  const double scaled = std::round(static_cast<double>(value) * kPowers[decimals]);
  // A value that rounds to nothing carries no sign: "-0.00" is not a reading.
  const bool negative = scaled < 0;
  char digits[40];
  const int n = cnum::FormatTo(digits, sizeof digits, "%0*.0f", decimals + 1, std::fabs(scaled));
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof digits) {
    sink.Append("99999999");
    return;
  }
  const std::string_view text(digits, static_cast<std::size_t>(n));
  if (negative) sink.Append("-");
  sink.Append(text.substr(0, text.size() - decimals));
  if (decimals > 0) {
    sink.Append(".");
    sink.Append(text.substr(text.size() - decimals));
  }
}

}  // namespace

int FormatParamValue(const PARAM_VALUE* value, WORD code, WORD variant, WORD source, WORD pressureMode, WORD flags,
                     char* out, std::size_t size) {
  TextSink sink(out, size);
  if (!value) return 0;
  if (code == PC_NS) return FormatSituationList(*value, sink);
  if (code == PC_PP || code == PC_NST) return FormatDuration(*value, code, variant, source, sink);

  const float raw = value->fValue;
  const int decimals = DecimalsOf(code, pressureMode, std::fabs(raw));
  if (decimals < 0) return 0;
  // A value that is no number is shown as out of range.
  if (!std::isfinite(raw)) {
    sink.Append("99999999");
    return sink.Result(1);
  }
  const float converted = ToDisplayUnit(raw, code, variant, source);
  if (converted == 0) {
    sink.Append(flags & kValueZeroAsDash ? "-" : "0");
    return sink.Result(1);
  }
  // The marker means "out of range" and is known by its text, so it carries no sign.
  if (std::fabs(raw) >= kCap) {
    sink.Append("99999999");
    return sink.Result(1);
  }

  // The text is built here first: the separator and the cut of zeros work on the whole number.
  char text[64];
  TextSink fixed(text, sizeof text);
  AppendFixed(converted, decimals, fixed);
  std::string_view number(text);
  const std::size_t point = number.find('.');
  if (point != std::string_view::npos && (flags & kValueCutZeros)) {
    while (number.size() > point + 1 && number.back() == '0') number.remove_suffix(1);
    if (number.size() == point + 1) number.remove_suffix(1);
  }
  if (point != std::string_view::npos && (flags & kValueDecimalComma) && number.size() > point) text[point] = ',';
  sink.Append(number);
  return sink.Result(1);
}

int FormatParamValue(const PARAM_VALUE* value, WORD code, WORD variant, WORD source, WORD pressureMode, WORD flags,
                     char* out) {
  return FormatParamValue(value, code, variant, source, pressureMode, flags, out, kParamValueTextSize);
}
