// Writes an SQLite company file of an older schema, to open in the program by hand:
//   convert_schema_fixture 84 ~/Books/Acme.tf2009

#include "support/SchemaFixture.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    bool ok = false;
    const int version = args.size() == 3 ? args[1].toInt(&ok) : 0;
    if (!ok || !schemafixture::versions().contains(version)) {
        err << "usage: convert_schema_fixture VERSION PATH (VERSION 0, 60 to 92 or 199)\n";
        return 2;
    }
    schemafixture::Options options;
    options.version = version;
    QString error;
    if (!schemafixture::write(args[2], options, &error)) {
        err << "convert_schema_fixture: " << error << "\n";
        return 1;
    }
    return 0;
}
