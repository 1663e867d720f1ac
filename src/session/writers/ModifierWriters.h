// The rows of a modifier template. These writers need no session, so that a migration can use them.
#pragma once

#include "platform/Numbers.h"

class Tconnection;

struct ModifierTemplateRow
{
    int Id = 0;
    QString Name = {};
    QString Uuid = {};
};

// A group or a question of a template.
struct ModifierHeadingRow
{
    int Id = 0;
    int TemplateId = 0;
    int Index = 0;
    QString Name = {};
};

struct ModifierRow
{
    int Id = 0;
    int GroupId = 0;
    int Index = 0;
    Extended Price = 0;
    QString Name = {};
};

// A modifier as an answer to a question.
struct ModifierAnswerRow
{
    int Id = 0;
    int ModifierId = 0;
    int QuestionId = 0;
    Extended Price = 0;
};

int insup_modifiertemplate(Tconnection& connection, const ModifierTemplateRow& row);
int insup_modifiergroup(Tconnection& connection, const ModifierHeadingRow& row);
int insup_modifiertemplatequestion(Tconnection& connection, const ModifierHeadingRow& row);
int insup_modifier(Tconnection& connection, const ModifierRow& row);
int insup_modifierquestion(Tconnection& connection, const ModifierAnswerRow& row);
