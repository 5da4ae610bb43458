#pragma once
// The helpers are one shared library for the program and every dialog library.
#define ORVISTOQT_API __attribute__((visibility("default")))
