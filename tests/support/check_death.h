// check_death: death tests for the consistency checks, which end the
// program by abort().
#pragma once

#include <gtest/gtest.h>

/// Whether a death test's exit status is abort()'s: SIGABRT on POSIX
/// systems, exit status 3 on Windows.
bool ended_by_abort(int exit_status);

/// Expects statement to fail a check: abort(), with standard error matching
/// matcher.
#define EXPECT_CHECK_FAILURE(statement, matcher) EXPECT_EXIT(statement, ended_by_abort, matcher)
