// The bills after which the running balance of a material in a store, by cost key, stood below zero.
#pragma once

struct ReportUnit;

ReportUnit NegativeOutputReport();
