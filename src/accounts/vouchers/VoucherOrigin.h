// The old place of VoucherOrigin.h, kept so that code written against it still builds.
#pragma once

#include "session/records/VoucherOrigin.h"
