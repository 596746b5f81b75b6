#include "common/fp_exceptions.h"

// Placeholder until the real layer lands.
void SetFloatingPointExceptionMask() {}
