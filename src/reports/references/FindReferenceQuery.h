// The old place of FindReferenceQuery.h, kept so that code written against it still builds.
#pragma once

#include "documents/queries/FindReferenceQuery.h"
