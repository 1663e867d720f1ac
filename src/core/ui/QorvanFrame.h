#pragma once

// The base of frames that show a caption and an edit box and give their value as SQL text, plain text or an integer.
// A derived frame names its edit "edt" and its label "lbl_caption".

#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <QFrame>

#include <functional>
#include <memory>

class QLabel;

class TQorvanFrame : public QFrame
{
    Q_OBJECT

public:
    using TOnGetFloatValue = std::function<void(TQorvanFrame& sender, const QString& text, Extended& value)>;
    using TOnSetFloatValue = std::function<void(TQorvanFrame& sender, const QString& text, QString& value)>;
    using TOnGetDateValue = std::function<void(TQorvanFrame& sender, const QString& text, DateTime& value)>;
    using TOnSetDateValue = TOnSetFloatValue;
    using TOnGetSqlValue = std::function<void(TQorvanFrame& sender, QString& value)>;
    using TOnSetSqlValue = TOnGetSqlValue;

    explicit TQorvanFrame(QWidget* owner = nullptr);

    virtual void Clear();
    virtual void SetFocus();

    bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

    QString Caption() const;
    virtual void SetCaption(const QString& caption) { FCaption = caption; }
    // Grows with the label's text and never shrinks.
    int CaptionWidth();
    virtual void SetCaptionWidth(int width) { FCaptionWidth = width; }
    virtual QLabel* CaptionLabel() const { return nullptr; }

    // The bare value, not yet quoted.
    virtual QString SQLValue();
    virtual void SetSQLValue(const QString& value);
    virtual QString TXTValue();
    virtual bool IsNull() { return SQLValue().isEmpty(); }
    int Value();
    void SetValue(int value) { SetSQLValue(QString::number(value)); }

    // These two reach the frames inside this one as well.
    void SetOnGetFloatValue(const TOnGetFloatValue& handler);
    void SetOnSetFloatValue(const TOnSetFloatValue& handler);

    // Raises OnChange, then the triggers in the order in which they were added. A trigger is listed only once.
    void Changed();
    template <typename Receiver>
    void AddChangeTrigger(Receiver* receiver, void (Receiver::*handler)())
    {
        connect(this, &TQorvanFrame::ChangeTriggered, receiver, handler, Qt::UniqueConnection);
    }
    template <typename Receiver>
    void RemoveChangeTrigger(Receiver* receiver, void (Receiver::*handler)())
    {
        disconnect(this, &TQorvanFrame::ChangeTriggered, receiver, handler);
    }

    bool IsChanged = false;
    TOnGetSqlValue OnGetSqlValue;
    TOnSetSqlValue OnSetSqlValue;
    TOnGetDateValue OnGetDateValue;
    TOnSetDateValue OnSetDateValue;
    std::shared_ptr<void> OwnObject;

signals:
    void OnChange();
    void OnGetValue();
    void OnSetValue();
    void ChangeTriggered();

protected:
    QString FSQLValue;
    TOnGetFloatValue FOnGetFloatValue;
    TOnSetFloatValue FOnSetFloatValue;

private:
    bool FReadOnly = false;
    QString FCaption;
    int FCaptionWidth = 0;
};
