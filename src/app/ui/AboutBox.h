#pragma once

// The About window: the program's name in the title and its version.

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

// The program's name as its windows show it.
QString TFBundleName();

class AboutBox : public QWidget {
    Q_OBJECT
public:
    // The one window, made on first use; made again after it was closed and deleted.
    static AboutBox& sharedInstance();

    // Centres the window and shows it.
    void showPanel();
    // Opens the list of third-party components (the libraries the program uses and their licences) as a
    // document with the default program; false when it could not be made or opened.
    static bool showThirdPartyComponents();

    QLabel* versionField() const { return m_version; }
    QLabel* titleField() const { return m_title; }
    QPushButton* componentsButton() const { return m_components; }

private:
    AboutBox();

    QLabel* m_title;
    QLabel* m_version;
    QPushButton* m_components;
};
