// Started by the main program in place of Formwright: hands the socket and the token it was given to the
// test (the file TF_RELAY_FILE, two lines), then waits to be ended, so that the test runs Formwright's
// start-up in its own process against the real main program's link.

#include <QFile>
#include <QThread>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3)
        return 3;
    std::string hex;
    std::getline(std::cin, hex);
    QFile out(qEnvironmentVariable("TF_RELAY_FILE"));
    if (!out.open(QIODevice::WriteOnly))
        return 4;
    out.write(QByteArray(argv[2]) + '\n' + QByteArray::fromStdString(hex) + '\n');
    out.close();
    QThread::sleep(120);
    return 0;
}
