// The program's mark above its name.
#pragma once

class QLayout;

QLayout* Logo(int size);
