// A title that names a figure. Where the whole of it does not fit on one line, it gives only what names the figure, so
// that the figure is not cut and the title keeps to one line.
#pragma once

#include "core/ui/Look.h"
#include "touch/QVPanel.h"

class TFigureTitle : public TQVPanel
{
public:
    explicit TFigureTitle(const QString& caption) : TQVPanel(caption, Styles::Hint()) {}

    void SetTexts(const QString& whole, const QString& brief)
    {
        FWhole = whole;
        FBrief = brief;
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
        const int needed = Look::TextSize(Font().AppliedTo(font()), FWhole).width() + 2 * Style().Padding;
        const QString& chosen = FBrief.isEmpty() || width() <= 0 || needed <= width() ? FWhole : FBrief;
        if (Caption() != chosen)
            SetCaption(chosen);
    }

    QString FWhole, FBrief;
};
