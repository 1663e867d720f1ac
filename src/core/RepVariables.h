// The variables of a printed document: a tree of named, typed values under category variables, each with the way it
// is shown by default. The report engine receives them as JSON.
#pragma once

#include "core/HostTypes.h"

#include <QDateTime>
#include <memory>
#include <vector>

class QJsonArray;
class QJsonObject;
class TQorvanRepVariable;

enum TDefShow
{
    dsNone,
    dsReportTitle,
    dsReportFooter,
    dsAutoReportTitle,
    dsAutoReportFooter
};
enum class RepAlignment
{
    Left,
    Right,
    Center
};

struct RepVariableDisplay
{
    TDefShow DefShow = dsNone;
    int DefGroupNo = 0;
    RepAlignment DefShowAlignment = RepAlignment::Right;
    bool DefIsBold = false;
    int DefAddSize = 0;
    int DefColor = 0;  // 0xBBGGRR
    int DefWidth = 80;
    bool DefShowTitle = true;
};

// A value as text in the program's own formats. The typed getters raise when the text is not of their type.
struct RepValue
{
    RepValue(const QString& text = {}) : Text(text) {}
    RepValue(const char* text) : Text(text) {}
    RepValue(int number) : RepValue(qint64(number)) {}
    RepValue(qint64 number);
    RepValue(double number) : RepValue(FromDouble(number)) {}
    RepValue(Extended number);
    RepValue(QDate date);
    RepValue(QTime time);
    RepValue(const QDateTime& moment);

    qint64 AsInteger() const;
    Extended AsFloat() const;
    DateTime AsDate() const;
    DateTime AsTime() const;
    // Only the day; AsVar has the time too.
    DateTime AsDateTime() const;
    QVariant AsVar() const;
    bool IsEmpty() const;

    QString Text;
    TValueType ValueType = vtString;
};

// Owns its variables. Names are compared without regard to case.
class TQorvanRepVariables
{
public:
    explicit TQorvanRepVariables(TQorvanRepVariable* owner = nullptr);
    TQorvanRepVariables(const TQorvanRepVariables&) = delete;
    TQorvanRepVariables& operator=(const TQorvanRepVariables&) = delete;
    ~TQorvanRepVariables();

    // Without a parent both add under CurrParent. A new category becomes CurrParent.
    TQorvanRepVariable& AddVar(const QString& name, const QString& caption, const RepValue& value,
                               const RepVariableDisplay& display = {}, TQorvanRepVariable* parent = nullptr);
    TQorvanRepVariable& AddParentVar(const QString& name, const QString& caption, TQorvanRepVariable* parent = nullptr);
    TQorvanRepVariable* CurrParent() const { return FCurrParent; }
    void UpParent();
    void ResetParent() { FCurrParent = nullptr; }
    void Clear();

    int Count() const { return int(FVariables.size()); }
    // These give null when there is none. A path is names joined by ".".
    TQorvanRepVariable* GetVarByID(int index) const;
    TQorvanRepVariable* GetVarByName(const QString& path) const;
    TQorvanRepVariable* GetVarByCaption(const QString& caption) const;
    // Every variable without children, depth first.
    QList<TQorvanRepVariable*> AllVars() const;

    QJsonArray AsJson() const;
    void SetAsJson(const QJsonArray& json);

private:
    friend class TQorvanRepVariable;

    TQorvanRepVariable* Find(const QString& name) const;
    void CheckNameIsFree(const QString& name) const;
    TQorvanRepVariable& Add(const QString& name, const QString& caption, TQorvanRepVariable* parent);
    TQorvanRepVariable& Adopt(std::unique_ptr<TQorvanRepVariable> variable);

    TQorvanRepVariable* FOwner;
    TQorvanRepVariable* FCurrParent = nullptr;
    std::vector<std::unique_ptr<TQorvanRepVariable>> FVariables;
};

class TQorvanRepVariable
{
public:
    QString Name;
    QString Caption;
    QString Hint;
    RepValue Value;
    RepVariableDisplay Display;
    TQorvanRepVariables ChildVars{this};

    TQorvanRepVariable* Parent() const { return FList->FOwner; }
    void SetParent(TQorvanRepVariable& parent);
    QString FullName() const;
    QString FullCaption() const;

    QJsonObject AsJson() const;
    void SetAsJson(const QJsonObject& json);

private:
    friend class TQorvanRepVariables;

    TQorvanRepVariable() = default;

    TQorvanRepVariables* FList = nullptr;
};
