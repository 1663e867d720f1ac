// The old place of ReferenceSql.h, kept so that code written against it still builds.
#pragma once

#include "documents/queries/ReferenceSql.h"
