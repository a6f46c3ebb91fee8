#pragma once
// ControlSessionToken: the operator's rights read again from the web service. An accepted check
// makes the answer the operator session; a refused one logs the operator out. Main thread (the
// call waits for its web worker with the window's events running).

void ControlSessionToken();
