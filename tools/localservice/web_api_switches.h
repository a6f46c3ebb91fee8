#pragma once
// Switches a test turns to exercise the client's other paths through the same operations.

struct WebApiSwitches {
    // The first step of a second-factor login answers a 302 to a GET that sets the cookie.
    bool secondFactorByRedirect = false;
    // Members the client converts to integers travel as digit strings instead of numbers.
    bool numbersAsText = false;
    // Answers are gzip-compressed whenever the request accepts gzip.
    bool gzip = false;
};
