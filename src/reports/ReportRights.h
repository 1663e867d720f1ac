// The old place of ReadRights.h, kept so that code written against it still builds.
#pragma once

#include "documents/queries/ReadRights.h"
