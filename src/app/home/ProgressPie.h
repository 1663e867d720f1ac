// A card with a ring that shows what is done against what remains.
#pragma once

#include "touch/QVButton.h"

class QPieSeries;

class ProgressPie : public TQVButton
{
    Q_OBJECT

public:
    explicit ProgressPie(const QString& title);

    // The figure stands inside the ring.
    void SetProgress(int done, int remaining, const QString& figure);

private:
    QPieSeries* FSeries;
    TQVPanel* FFigure;
};
