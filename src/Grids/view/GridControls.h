// The small controls of the grid's editors and popups.
#pragma once

#include "platform/Numbers.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <functional>

class QAbstractItemView;

/// A text edit that takes its reading direction from what is typed.
class TQorvanEdit : public QLineEdit
{
public:
    explicit TQorvanEdit(QWidget* parent = nullptr, const QString& name = {});
};

class TQorvanNumEdit : public QLineEdit
{
public:
    explicit TQorvanNumEdit(QWidget* parent = nullptr, const QString& name = {});

    Extended Value() const;
    /// Rounded as the host rounds amounts.
    void SetValue(Extended value);

    bool IntegersOnly = false;
    bool AllowBlank = false;  ///< A zero shows as an empty text.
};

/// A flat, finger-sized button with an icon, a text or both. It never takes the focus from an editor.
class GridButton : public QAbstractButton
{
public:
    enum class Kind
    {
        Plain,
        Filled,
        Primary
    };

    GridButton(const QString& name, const QString& icon, std::function<void()> onClick, Kind kind = Kind::Plain);

    void SetIconName(const QString& icon);
    /// The colour of the icon, where it has one of its own.
    void SetTint(const QColor& tint);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    /// Its owner says whether it is checked; a tap does not.
    void nextCheckState() override {}

private:
    QString FIcon;
    QColor FTint;
    Kind FKind;
};

/// A widget that holds the given ones side by side, or one above the other; a null among them stretches.
QWidget* GridStrip(const QList<QWidget*>& widgets, Qt::Orientation orientation = Qt::Horizontal);
/// Makes a list or tree lie flat on its popup and scroll under a finger.
void PrepareGridList(QAbstractItemView& list);
QLineEdit* GridSearchEdit(const QString& name);
