#pragma once
// The one source of font measurements for the reports: fontconfig picks the face that a template's
// face name stands for (Arial, Times New Roman and Courier New give Liberation, Calibri gives
// Carlito), FreeType reads its tables once. The PDF writer's text placement and font records, and the
// line pitch of multi-line cells on every output, all come from here, so lines sit alike everywhere.
#include <string>
#include <string_view>

namespace reportfonts {

// One face as measured: lengths in font units of an em of `unitsPerEm`.
struct FACE_METRICS {
  std::string family;  // the face fontconfig found, UTF-8; empty when none could be read
  int unitsPerEm = 1000;
  int advance[256] = {};  // per CP1251 code, no kerning
  int winAscent = 0;      // OS/2 usWinAscent
  int winDescent = 0;     // OS/2 usWinDescent, positive
  int typoAscender = 0;   // OS/2 sTypoAscender
  int typoDescender = 0;  // OS/2 sTypoDescender, negative
  int box[4] = {};        // head xMin, yMin, xMax, yMax
  int italicAngle = 0;    // post, whole degrees, truncated

  // Text width, ascent, descent and cell height (ascent + descent) at `size` points, in points.
  double TextWidth(std::string_view cp1251Text, double size) const;
  double Ascent(double size) const { return winAscent * size / unitsPerEm; }
  double Descent(double size) const { return winDescent * size / unitsPerEm; }
  double Height(double size) const { return (winAscent + winDescent) * size / unitsPerEm; }
  // A length of font units on an em of 1000, as PDF font records give them.
  int PerMille(int units) const;
};

// The face that stands for a CP1251 face name, bold and italic; an empty name is the platform's
// default face. Measured once per process and kept; never fails: a face that cannot be read gives
// plain fallback metrics so that a report still comes out.
const FACE_METRICS& GetFaceMetrics(std::string_view cp1251Face, bool bold, bool italic);

// Distance from one line's baseline to the next of a multi-line cell, in points: the height of the
// default face at the cell's size, weight and slant.
double GetLinePitch(int size, bool bold, bool italic);

}  // namespace reportfonts
