// A flag column of one character read in SQL as the program reads it in a row (`DbValue::AsBoolean`).
#pragma once

#include "core/sql/Sql.h"

// True where the flag is set: a yes, a true or a digit other than 0, as a type or a card may keep it.
inline Sql FlagIsSet(const Sql& flag)
{
    return Sql("(upper({}) in ('Y', 'T') or {} between '1' and '9')", flag, flag);
}
