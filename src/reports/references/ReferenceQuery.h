// The old place of ReferenceQuery.h, kept so that code written against it still builds.
#pragma once

#include "documents/queries/ReferenceQuery.h"
