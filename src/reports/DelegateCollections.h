// The old place of DelegateCollections.h, kept so that code written against it still builds.
#pragma once

#include "documents/queries/DelegateCollections.h"
