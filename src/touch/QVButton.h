#pragma once

// The touch button: a push button, a check button or a radio button, by its style or by SetButtonType.

#include "touch/QVPanel.h"

#include <QBasicTimer>

class TQVButton : public TQVPanel
{
    Q_OBJECT

public:
    explicit TQVButton(const QString& caption = {}, const QString& icon = {}, TQVStyle& style = Styles::Button());
    TQVButton(const QString& caption, TQVStyle& style) : TQVButton(caption, {}, style) {}

    TButtonType ButtonType() const { return FButtonType.value_or(Style().ButtonType); }
    void SetButtonType(TButtonType type) { Change(FButtonType, type); }

    bool Checked() const { return FChecked; }
    // A radio button unchecks the others of its parent and CheckGroup. No event is raised.
    void SetChecked(bool checked);
    // The fill while checked: unless set, the button's colour a fifth darker, or the style's second colour.
    QColor ColorOn() const;
    void SetColorOn(const QColor& color) { Change(FColorOn, color); }
    bool ColorOnAuto() const { return !FColorOn.isValid(); }

    bool Pressed() const { return FPressed; }
    void SetPressed(bool pressed) { Change(FPressed, pressed); }

    // Does what a tap does.
    void Click();

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

    int CheckGroup = 0;
    bool AutoRepeat = false;
    bool OpClickZoom = false;  // shrinks a little under the finger
    bool HoldsData = true;     // off for a tab or a view switch, which then still works on a read-only form

signals:
    void OnCheckChange(bool checked);
    void OnClick();

protected:
    Face CurrentFace() const override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Clicks for the person, whose errors go to Look::ReportUncaught.
    void ClickFromEvent();
    QList<TQVButton*> CheckedRivals() const;

    std::optional<TButtonType> FButtonType;
    QColor FColorOn;
    QBasicTimer FRepeat;
    bool FRepeated = false;
    bool FChecked = false;
    bool FPressed = false;
};

// A round button that is only an icon. Its size is fixed.
TQVButton* IconButton(const QString& icon);
