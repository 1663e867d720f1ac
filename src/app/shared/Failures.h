// What a person is told when saving or deleting a document fails for a reason of the database.
#pragma once

#include <QString>

class Exception;
class TDataModule1;

// The failure's own message, unless a newer program has updated the company's database while this one had it open:
// the tables and routines that this one meets are then not those it knows, and saying so is what helps.
QString FailureText(TDataModule1& app, const Exception& failure);
