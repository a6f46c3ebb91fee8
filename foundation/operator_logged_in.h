#pragma once
// Whether an operator is logged in: an accepted login always brings the operator's role, and a
// logout empties it. Every part that shows or allows something for a logged-in operator asks this.

bool GF_OperatorLoggedIn();
