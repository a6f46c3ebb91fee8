#pragma once
// Whether the calling thread is the program's main thread: the thread of the application object,
// recorded when it was made. Without an application object no thread is the main one. Any thread.
bool IsMainThread();
