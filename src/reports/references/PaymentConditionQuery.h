// The old place of PaymentConditionQuery.h, kept so that code written against it still builds.
#pragma once

#include "documents/queries/PaymentConditionQuery.h"
