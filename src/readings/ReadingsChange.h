#pragma once

#include "core/LoadTest.h"

#include <functional>

// What the user changed in the readings, so that the recovery file and the tables take only
// that: a row replaced, a row added or removed, the settings, or anything else (whole).
struct ReadingsChange
{
    enum class Kind
    {
        Row,
        InsertedRow,
        RemovedRow,
        Settings,
        Whole
    };

    Kind kind = Kind::Whole;
    qsizetype index = -1; // the row, for the three row kinds

    static ReadingsChange row(qsizetype index) { return {Kind::Row, index}; }
    static ReadingsChange insertedRow(qsizetype index) { return {Kind::InsertedRow, index}; }
    static ReadingsChange removedRow(qsizetype index) { return {Kind::RemovedRow, index}; }
    static ReadingsChange settings() { return {Kind::Settings, -1}; }
    static ReadingsChange whole() { return {Kind::Whole, -1}; }
};

// Hands the readings, as they are after a change the user confirmed, to the window that keeps
// them.
using ApplyReadings = std::function<void(const LoadTest &after, const ReadingsChange &change)>;
