// The types that nearly every unit shares: the record mode, the arrays, and the callbacks through which business code
// reaches the host program.
#pragma once

#include "platform/Numbers.h"

#include <QList>
#include <QStringList>
#include <functional>

enum OPerationMode
{
    MyInsert,
    Myedit,
    MyDel,
    MyView
};

// Searching, copying and comparing are QList's own: indexOf, contains, = and ==.
using IntArray = QList<int>;
using FloatArray = QList<Extended>;
using BoolArray = QList<bool>;
using StrArray = QStringList;

using TProc = std::function<void()>;
using TProcControl = std::function<void()>;
using TFuncBoolean = std::function<bool()>;
using TProcWithIntParam = std::function<void(int id)>;
using TShowProgress = std::function<void(const QString& Text, int TotalParts)>;
using TIncProgress = std::function<void(bool CloseOnComplete)>;
using TCloseProgress = std::function<void()>;
using TErrorMsg = std::function<void(const QString& Msg)>;
using TDialogMsg = std::function<bool(const QString& Msg, bool FoucsOnOk)>;
// A null PasswordChar asks for plain input.
using TInputDialoge = std::function<QString(const QString& text, const QString& defval, QChar PasswordChar)>;
using TClassEvent = std::function<void(void* Sender, int EventId)>;

// A message of the server's callback channel.
struct TDataSnapMsg
{
    QString Strval;
    int Intval = 0;
    double Floatval = 0;
    QString ClientId;
    QString CallBackId;
};

// Each answers false, and adds nothing, when `unique` is asked and the value is already there.
bool AddToIntArray(int value, IntArray& array, bool unique);
bool AddToFloatArray(Extended value, FloatArray& array, bool unique);
bool AddToStrArray(const QString& value, StrArray& array, bool unique);
bool AddToBoolArray(bool value, BoolArray& array, bool unique);

// Keeps the first occurrence of every value.
void RemoveIntArrayDuplicates(IntArray& array);

QString IntsToCommaText(const IntArray& values);
QString IntArrayToText(const IntArray& values, const QString& delimiter);
QString StrArrayToText(const StrArray& values, const QString& delimiter);
// An item that is no integer counts as 0.
IntArray CommaTextToIntArray(const QString& text);
