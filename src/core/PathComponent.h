// Keeps a stored or typed name from leading out of the folder that it is joined to.
#pragma once

#include "core/QorvanGlobalProcs.h"

// A name that can only stand for something directly inside a folder.
inline QString PathComponent(const QString& name)
{
    const QString component = ValidFileName(name);
    return component.count(u'.') == component.size() ? QString(std::max<qsizetype>(component.size(), 1), u'_')
                                                     : component;
}
