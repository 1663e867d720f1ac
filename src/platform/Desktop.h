// The desktop's own dialer and camera. Both answer false where there is none.
#pragma once

#include <QString>

bool DialPhoneNumber(const QString& number);
bool OpenCamera();
