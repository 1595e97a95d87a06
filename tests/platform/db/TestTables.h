#pragma once
// The data layer's own database for its tests: schema.sql beside this file, made afresh for each
// test in a temporary folder (TestDatabase), with no program's tables or data in it.

#include "TestDatabase.h"

class TestTables : public TestDatabase {
public:
    TestTables();
};
