#pragma once
// A template that passed the file check may still hold any number in its fields (a font size of
// INT_MIN, an alignment of 99, a width of -3e38). Before a report reads it, every field the drawing
// uses is brought into a range it can take, so that no length overflows a device unit and no count
// runs past its array.
#include "include/ReportProp.h"

inline constexpr float REPORT_MAX_LENGTH = 10000;  // mm, far outside any page
inline constexpr int REPORT_MAX_LINE_WIDTH = 100;  // tenths of a millimetre
inline constexpr int REPORT_MIN_FONT_SIZE = 1;     // points
inline constexpr int REPORT_MAX_FONT_SIZE = 500;

void BoundReportTemplate(REPORT_PROP* prop);
