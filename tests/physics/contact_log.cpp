/*
 * Exposes the collision count as the log's one reflected field.
 */
#include "contact_log.h"

namespace bl::test {
BL_REFLECT(ContactLog) { b.field("hits", &ContactLog::hits); }
}  // namespace bl::test
