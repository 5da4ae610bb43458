#pragma once
// The structure texts of the STRUCT table read back into records. Stored texts come from the
// database, so every count and number is limited to what the records can hold before it is used.
#include <string>

#include "include/DriverRecords.h"

// Node text "kind;contract hour;type;count;c1,c2,...;f1,f2,...". Blanks anywhere are ignored, a
// missing number reads as 0, a channel count above MAX_NODE_CHANNELS keeps the first
// MAX_NODE_CHANNELS channels and flags, and numbers beyond a WORD saturate.
void ParseNodeStructText(const std::string& text, NODE_STRUCT* out);

// Channel text "w1;w2;w3;w4;w5;w6;flags": bit 0 of the flags sets the mass-weighted temperature,
// bit 1 the mass-weighted pressure.
void ParseChannelStructText(const std::string& text, CHANNEL_STRUCT* out);
