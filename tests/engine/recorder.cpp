/*
 * Lets Recorder's ping and pong be called by name, as "Ping" and "Pong".
 */
#include "recorder.h"

namespace bl::test {

BL_REFLECT(Recorder) { b.field("pings", &Recorder::pings).op("Ping", &Recorder::ping).op("Pong", &Recorder::pong); }

}  // namespace bl::test
