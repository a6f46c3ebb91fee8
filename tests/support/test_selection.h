// The tests of one folder are one program; each of its test files is still a test of its own in
// CTest, which runs the program with --zr_source=<file> to select the cases written in that file.

#pragma once

// Replaces ::testing::InitGoogleTest in a test program's main. Takes the program's own options:
//   --zr_source=<name_test.cpp>  run only the cases defined in that file (combined with any
//                                --gtest_filter, which narrows them further)
//   --zr_check_sources=<a_test.cpp,b_test.cpp,...>
//                                check instead of running that every case is defined in one of
//                                those files and that no suite spans two files
// Returns -1 when the tests are to be run as usual, otherwise the check's exit code.
int ZrInitTests(int* argc, char** argv);
