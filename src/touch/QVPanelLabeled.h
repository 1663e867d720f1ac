#pragma once

// The base of the inputs: a rounded field that holds a caption, a value and buttons at its end.
// An input raises its change event for what the user did, never for a value set by code.

#include "touch/QVButton.h"

class QBoxLayout;

enum TCaptionPosition
{
    cpAbove,
    cpSide
};

class TQVPanelLabeled : public TQVPanel
{
    Q_OBJECT

public:
    explicit TQVPanelLabeled(const QString& caption = {}, TQVStyle& style = Styles::Input());

    // What stands in the place of the value.
    void SetContent(QWidget* content);

    void SetCaptionPosition(TCaptionPosition position) { Change(FCaptionPosition, position); }
    // The least room for a caption at the side, which lines up the values of a column of inputs.
    void SetCaptionWidth(int width) { Change(FCaptionWidth, width); }
    // The least room for a caption above.
    void SetCaptionHeight(int height) { Change(FCaptionHeight, height); }
    void SetCaptionVisible(bool visible) { Change(FCaptionVisible, visible); }

    // Buttons stand in the order in which they were added, and are gone while the input is read-only.
    TQVButton* AddButton(const QString& name, const QString& icon);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { Change(FReadOnly, readOnly); }

    // Raises the change event now, if the user has changed the value since it was last raised.
    virtual void Commit() {}

protected:
    // A tap anywhere on the field, or Space or Enter, unless it is read-only.
    virtual void Tapped() {}
    virtual TQVFont ValueFont() const { return Style().Font2; }
    // Gives a text widget the look of a value, and lets its taps and its focus count as the field's.
    void AdoptEditor(QWidget* editor, QWidget* surface);
    // The place before the caption and the value.
    void SetLeading(QWidget* widget);

    Face CurrentFace() const override;
    void Restyle() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RestyleCaption();

    TQVPanel* FLabel;
    TQVPanel* FButtons;
    QBoxLayout* FBody;
    QBoxLayout* FRow;
    QWidget* FEditor = nullptr;
    TCaptionPosition FCaptionPosition = cpAbove;
    int FCaptionWidth = 0;
    int FCaptionHeight = 0;
    bool FCaptionVisible = true;
    bool FReadOnly = false;
    bool FPressed = false;
};
