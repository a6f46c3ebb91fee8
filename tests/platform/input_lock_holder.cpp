// The other process of the local-input-lock tests: locks the local input of the display named by
// its argument and says "locked"; "unlock" on its input unlocks ("unlocked"); the end of its input
// ends it the ordinary way. The tests kill it to see what the guard does.

#include "platform/local_input_lock.h"

#include <QString>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const auto lock = ILocalInputLock::create();
    std::cout << (lock->lock(QString::fromLocal8Bit(argv[1])) ? "locked" : "failed") << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "unlock") {
            lock->unlock();
            std::cout << "unlocked" << std::endl;
        }
    }
    return 0;
}
