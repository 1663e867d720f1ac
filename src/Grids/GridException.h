// The error that the grid raises when it is misused.
#pragma once

#include "platform/Exception.h"

class EStringGrid : public Exception
{
public:
    using Exception::Exception;

    [[noreturn]] static void RaiseExp(const QString& message) { throw EStringGrid(message); }
};
