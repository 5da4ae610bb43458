#pragma once
// The driver's request and response notifications carry only a calculator id; they reach the
// windows of the engine that exists now, which registers itself here for its lifetime.
class CPollEngine;

namespace engine {

CPollEngine* NotifiedEngine();

}  // namespace engine
