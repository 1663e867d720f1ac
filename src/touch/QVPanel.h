#pragma once

// The base of the touch controls, and a control itself: a coloured area with a caption and an icon. Without a colour it
// is a label; with a layout it is a container.

#include "touch/QVStyle.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class TQVPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TQVPanel(const QString& caption = {}, TQVStyle& style = Styles::Label());
    explicit TQVPanel(QLayout* content, TQVStyle& style = Styles::Label());

    const TQVStyle& Style() const { return FStyle ? *FStyle : Styles::Label(); }
    void SetStyle(TQVStyle& style);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    // An icon's name, as for Icons::Paint.
    const QString& Icon() const { return FIcon; }
    void SetICon(const QString& icon) { Change(FIcon, icon); }
    void SetIconSize(int size) { Change(FIconSize, size); }
    TViewType ViewType() const { return FViewType.value_or(Style().ViewType); }
    void SetViewType(TViewType type) { Change(FViewType, type); }
    void SetAlignment(Qt::Alignment alignment) { Change(FAlignment, alignment); }
    void SetWordWrap(bool wrap);
    TQVFont Font() const { return FFont.value_or(Style().Font); }
    void SetFont(const TQVFont& font) { Change(FFont, font); }

    QColor Color() const { return FColor.value_or(Style().Color); }
    void SetColor(const QColor& color) { Change(FColor, color); }
    void SetParentColor() { SetColor({}); }
    // Without a colour of its own, the border takes one that suits the fill.
    void SetBorderColor(const QColor& color) { Change(FBorderColor, color); }
    QMargins Borders() const { return FBorders.value_or(Style().Borders); }
    void SetBorders(const QMargins& widths) { Change(FBorders, widths); }
    void SetBorders(int width) { SetBorders({width, width, width, width}); }
    int Round() const { return FRound.value_or(Style().Round); }
    void SetRound(int radius) { Change(FRound, radius); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    int Tag = 0;

protected:
    // What is drawn at this moment; a subclass changes it with its state.
    struct Face
    {
        QColor Fill;
        TQVFont Font;
        QString Icon;
        QColor IconColor;
    };
    virtual Face CurrentFace() const { return {Color(), Font(), FIcon, {}}; }
    // Called after any change of the look.
    virtual void Restyle();

    template <typename Member, typename Value>
    void Change(Member& member, const Value& value)
    {
        member = value;
        Restyle();
    }

    // The opaque colour that the eye sees behind the caption.
    QColor VisibleColor() const;
    void PaintFrame(QPainter& painter, const QColor& fill) const;
    void PaintContent(QPainter& painter, const Face& face) const;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSize ContentSize(int wrapWidth) const;

    QPointer<TQVStyle> FStyle;
    QString FCaption;
    QString FIcon;
    int FIconSize = Look::IconSize;
    bool FWordWrap = false;
    std::optional<QColor> FColor;
    std::optional<QColor> FBorderColor;
    std::optional<QMargins> FBorders;
    std::optional<TQVFont> FFont;
    std::optional<int> FRound;
    std::optional<Qt::Alignment> FAlignment;
    std::optional<TViewType> FViewType;
};
