// A title that names a figure. Where the whole of it does not fit on one line, it gives the longest of its briefer
// texts that fits, and else the briefest, so that no figure in it is cut and the title keeps to one line.
#pragma once

#include "core/ui/Look.h"
#include "touch/QVPanel.h"

#include <QStringList>
#include <algorithm>

class TFigureTitle : public TQVPanel
{
public:
    explicit TFigureTitle(const QString& caption) : TQVPanel(caption, Styles::Hint()) {}

    // From the whole to the briefest.
    void SetTexts(const QStringList& texts)
    {
        FTexts = texts;
        Choose();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        TQVPanel::resizeEvent(event);
        Choose();
    }

private:
    void Choose()
    {
        if (FTexts.isEmpty())
            return;
        const auto fits = [&](const QString& text) {
            return Look::TextSize(Font().AppliedTo(font()), text).width() + 2 * Style().Padding <= width();
        };
        const auto chosen =
            width() <= 0 ? FTexts.cbegin() : std::find_if(FTexts.cbegin(), std::prev(FTexts.cend()), fits);
        if (Caption() != *chosen)
            SetCaption(*chosen);
    }

    QStringList FTexts;
};
