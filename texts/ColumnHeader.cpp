/*
 * Builds the title of a value column from a symbol, an optional number and an optional unit.
 * FormatColumnHeader hands codes PC_NS and PC_NST to WholeTitle, which writes their complete
 * titles, and for the others joins the results of SymbolOf and UnitOf around the number. The
 * pieces go in reading order through one TextSink over the caller's buffer. A null description, a
 * level above node or a code without a symbol gives 0.
 */
#include <string_view>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "texts/ValueTextRenderer.h"
#include "texts/detail/TextSink.h"

namespace {

struct Symbol {
  WORD code;
  const char* node;   // level 2
  const char* other;  // levels 0 and 1; nullptr: no column there
};

const Symbol kSymbols[] = {
    {PC_PP, "ПП"_cp, "ПП"_cp},
    {PC_Pa, "Pa", "Pa"},
    {PC_Tx, "Tx", "Tx"},
    {PC_Tn, "Tнв"_cp, "Tнв"_cp},
    {PC_P, "P", "P"},
    {PC_T, "T", "T"},
    {PC_Tbk, "Tо"_cp, "Tо"_cp},
    {PC_dT, "dT", "dT"},
    {PC_dP, "dP", "dP"},
    {PC_Q, "Qy", "Q"},
    {PC_Qs, "Qcy", "Qc"},
    {PC_G, "Gy", "G"},
    {PC_V, "Vy", "V"},
    {PC_Vs, "Vcy", "Vc"},
    {PC_M, "My", "M"},
    {PC_Vov, "Vcп"_cp, nullptr},
    {PC_Tint, "Tсч"_cp, "Tсч"_cp},
    {PC_Nt, "N", "Nк"_cp},
    {PC_Ne, "N", "Nк"_cp},
    {PC_Wt, "W", "Wк"_cp},
    {PC_We, "W", "Wк"_cp},
    {PC_Wec, "Wэсч"_cp, "Wэсч"_cp},
    {PC_Wem, "Wэо"_cp, "Wэо"_cp},
    {PC_Wel, "Wэл"_cp, "Wэл"_cp},
    {PC_C, "C", "C"},
    {PC_Rs, "Rc", "Rc"},
    {PC_NN2, "N2кан"_cp, "N2кан"_cp},
    {PC_NCO2, "CO2кан"_cp, "CO2кан"_cp},
};

// The exceptions must come before the table, which would otherwise supply its general symbol.
// nullptr means no column: an unknown code, or one such as PC_Vov that has a symbol at node level
// alone.
const char* SymbolOf(WORD code, WORD level, WORD variant) {
  if (code == PC_PP && variant == 2) return "ВрБ"_cp;
  if (level == PARAM_KIND_DEVICE && code == PC_NN2) return "N2";
  if (level == PARAM_KIND_DEVICE && code == PC_NCO2) return "CO2";
  for (const Symbol& s : kSymbols)
    if (s.code == code) return level == PARAM_KIND_NODE ? s.node : s.other;
  return nullptr;
}

// nullptr for the codes whose title carries no unit.
const char* UnitOf(WORD code, WORD variant) {
  switch (code) {
    // The variants follow the layouts FormatDuration prints for PC_PP: 1 with a dash, 2 with a
    // colon, others with seconds as well. Change both together.
    case PC_PP: return variant == 1 ? "ч-мин"_cp : variant == 2 ? "ч:мин"_cp : "ч:мин:с"_cp;
    case PC_Pa:
    case PC_P: return "МПа"_cp;
    case PC_Tx:
    case PC_Tn:
    case PC_T:
    case PC_Tbk:
    case PC_dT: return "C";
    case PC_dP: return "КПа"_cp;
    case PC_Q:
    case PC_Qs: return "м3/ч"_cp;
    case PC_G: return "т/ч"_cp;
    case PC_V:
    case PC_Vs:
    // Variant 1 shows thousands of cubic metres, in step with the factors in ToDisplayUnit;
    // changing one without the other would mislabel the values.
    case PC_Vov: return variant == 1 ? "тыс.м3"_cp : "м3"_cp;
    case PC_M: return "т"_cp;
    case PC_Tint: return "ч"_cp;
    case PC_Nt: return variant == 1 ? "Гкал/ч"_cp : "ГДж/ч"_cp;
    case PC_Ne: return "кВт"_cp;
    case PC_Wt: return variant == 1 ? "Гкал"_cp : "ГДж"_cp;
    case PC_We:
    case PC_Wec:
    case PC_Wem:
    case PC_Wel: return "кВтч"_cp;
    case PC_C: return "ГДж/м3"_cp;
    case PC_Rs: return "кг/м3"_cp;
    default: return nullptr;
  }
}

void AppendNumber(texts::TextSink& sink, unsigned number) {
  char digits[16];
  cnum::FormatTo(digits, sizeof digits, "%u", number);
  sink.Append(digits);
}

// Codes 90 and 91 have whole titles of their own.
int WholeTitle(const PARAM_DESCRIPTION& d, texts::TextSink& sink) {
  // wIndex counts from 0, the titles from 1.
  const unsigned number = d.wIndex + 1u;
  if (d.wCode == PC_NS) {
    switch (d.wKind) {
      case PARAM_KIND_DEVICE: sink.Append("НСобщ."_cp); break;
      case PARAM_KIND_CHANNEL:
        sink.Append("НС"_cp);
        AppendNumber(sink, number);
        break;
      case PARAM_KIND_NODE: sink.Append("НС"_cp); break;
      default: return 0;
    }
  } else {
    switch (d.wKind) {
      case PARAM_KIND_DEVICE: sink.Append("Канал 0"_cp); break;
      case PARAM_KIND_CHANNEL:
        sink.Append("Канал "_cp);
        AppendNumber(sink, number);
        break;
      case PARAM_KIND_NODE:
        sink.Append("Узел "_cp);
        AppendNumber(sink, number);
        break;
      default: return 0;
    }
  }
  return sink.Result(1);
}

}  // namespace

int FormatColumnHeader(const PARAM_DESCRIPTION* description, WORD variant, BOOL numberNodes, char* out,
                       std::size_t size) {
  texts::TextSink sink(out, size);
  if (!description) return 0;
  const PARAM_DESCRIPTION& d = *description;
  if (d.wCode == PC_NS || d.wCode == PC_NST) return WholeTitle(d, sink);
  if (d.wKind > PARAM_KIND_NODE) return 0;
  const char* symbol = SymbolOf(d.wCode, d.wKind, variant);
  if (!symbol) return 0;
  sink.Append(symbol);
  // A channel is always numbered, a node when the caller asks for it, a device not at all. PC_P
  // with index 2 on a channel thus gives "P3, МПа".
  if (d.wKind == PARAM_KIND_CHANNEL || (d.wKind == PARAM_KIND_NODE && numberNodes)) AppendNumber(sink, d.wIndex + 1u);
  if (const char* unit = UnitOf(d.wCode, variant)) {
    sink.Append(", ");
    sink.Append(unit);
  }
  return sink.Result(1);
}

// This form is told no size, so out must have room for kColumnHeaderTextSize bytes.
int FormatColumnHeader(const PARAM_DESCRIPTION* description, WORD variant, BOOL numberNodes, char* out) {
  return FormatColumnHeader(description, variant, numberNodes, out, kColumnHeaderTextSize);
}
