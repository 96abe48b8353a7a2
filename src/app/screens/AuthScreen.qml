import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmar

// Sign-in and sign-up: a centred column with the logo, the name and the
// tagline over a card holding the two tabs, the error banner and the active
// tab's form. The logic lives in AuthScreenState.
Page {
    id: page

    Accessible.name: qsTr("Entrar no Velmar")
    background: Rectangle {
        color: Theme.background
    }

    AuthScreenState {
        id: authState
    }

    Flickable {
        id: scroll

        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        Item {
            id: content

            width: scroll.width
            // At least the page's height, so a short column sits in the middle.
            height: Math.max(scroll.height, column.implicitHeight + 48)

            ColumnLayout {
                id: column

                width: Math.min(420, parent.width - 32)
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(24, (parent.height - implicitHeight) / 2)
                spacing: 0

                RoundedImage {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 88
                    Layout.preferredHeight: 88
                    source: "qrc:/assets/logo.png"
                    radius: 20
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("Logotipo do Velmar")
                }

                Label {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16
                    text: qsTr("Velmar")
                    color: Theme.primary
                    font.pixelSize: 32
                    font.bold: true
                    font.letterSpacing: 1
                }

                Label {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 4
                    Layout.bottomMargin: 24
                    text: qsTr("Your tasks, simply organised")
                    color: Theme.secondary
                    font.pixelSize: 14
                    font.italic: true
                }

                Pane {
                    id: card

                    Layout.fillWidth: true
                    padding: 20
                    Material.elevation: 2

                    background: Rectangle {
                        radius: 16
                        color: Theme.surface
                        border.width: 1
                        border.color: Qt.alpha(Theme.secondary, Theme.dark ? 0.45 : 0.35)
                    }

                    ColumnLayout {
                        width: parent.width
                        spacing: 16

                        TabBar {
                            id: tabs

                            Layout.fillWidth: true
                            currentIndex: authState.tab
                            onCurrentIndexChanged: authState.tab = currentIndex
                            Material.accent: Theme.primary
                            background: Item {}

                            TabButton {
                                text: qsTr("Entrar")
                                objectName: "signInTab"
                                font.capitalization: Font.MixedCase
                            }
                            TabButton {
                                text: qsTr("Cadastrar")
                                objectName: "signUpTab"
                                font.capitalization: Font.MixedCase
                            }
                        }

                        // The error banner, present only while there is an error.
                        Rectangle {
                            objectName: "errorBanner"
                            visible: authState.errorText !== ""
                            Layout.fillWidth: true
                            implicitHeight: bannerRow.implicitHeight + 20
                            radius: 8
                            color: Qt.alpha(Theme.error, 0.12)
                            border.width: 1
                            border.color: Qt.alpha(Theme.error, 0.4)
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: authState.errorText

                            RowLayout {
                                id: bannerRow

                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 8

                                AuthScreenIcon {
                                    Layout.alignment: Qt.AlignTop
                                    size: 20
                                    color: Theme.error
                                    path: "M11 15h2v2h-2zm0-8h2v6h-2zm.99-5C6.47 2 2 6.48 2 12s4.47 10 9.99 10C17.52 22 22 17.52 22 12S17.52 2 11.99 2zM12 20c-4.42 0-8-3.58-8-8s3.58-8 8-8 8 3.58 8 8-3.58 8-8 8z"
                                }

                                Label {
                                    objectName: "errorText"
                                    Layout.fillWidth: true
                                    text: authState.errorText
                                    color: Theme.error
                                    wrapMode: Text.Wrap
                                    font.pixelSize: 13
                                }
                            }
                        }

                        // The active tab's content; its change of size is animated.
                        Item {
                            id: tabArea

                            readonly property Item current: authState.tab === 0 ? signInForm : (authState.signUpDone ? successView : signUpForm)

                            Layout.fillWidth: true
                            Layout.preferredHeight: current.implicitHeight
                            clip: true

                            Behavior on Layout.preferredHeight {
                                NumberAnimation {
                                    duration: 200
                                    easing.type: Easing.InOutQuad
                                }
                            }

                            ColumnLayout {
                                id: signInForm

                                width: parent.width
                                visible: tabArea.current === signInForm
                                spacing: 12

                                AuthScreenField {
                                    id: signInEmail

                                    objectName: "signInEmail"
                                    Layout.fillWidth: true
                                    label: qsTr("Email")
                                    text: authState.signInEmail
                                    errorText: authState.signInEmailError
                                    onEdited: text => authState.signInEmail = text
                                    onAccepted: signInPassword.input.forceActiveFocus()
                                }

                                AuthScreenField {
                                    id: signInPassword

                                    objectName: "signInPassword"
                                    Layout.fillWidth: true
                                    label: qsTr("Senha")
                                    password: true
                                    revealed: authState.showSignInPassword
                                    text: authState.signInPassword
                                    errorText: authState.signInPasswordError
                                    onEdited: text => authState.signInPassword = text
                                    onRevealToggled: authState.showSignInPassword = !authState.showSignInPassword
                                    onAccepted: authState.login()
                                }

                                Button {
                                    objectName: "forgotPassword"
                                    Layout.alignment: Qt.AlignRight
                                    flat: true
                                    text: qsTr("Esqueci a senha")
                                    font.capitalization: Font.MixedCase
                                    font.pixelSize: 13
                                    enabled: !authState.busy
                                    Material.foreground: Theme.primary
                                    Accessible.name: text
                                    onClicked: authState.resetPassword()
                                }

                                AuthScreenButton {
                                    objectName: "signInButton"
                                    Layout.fillWidth: true
                                    text: qsTr("Entrar")
                                    running: authState.busy
                                    onClicked: authState.login()
                                }

                                AuthScreenDivider {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 4
                                    text: qsTr("ou")
                                }

                                AuthScreenGoogleButton {
                                    Layout.fillWidth: true
                                    running: authState.googleBusy
                                    enabled: !authState.busy && !authState.googleBusy
                                    onClicked: authState.loginWithGoogle()
                                }
                            }

                            ColumnLayout {
                                id: signUpForm

                                width: parent.width
                                visible: tabArea.current === signUpForm
                                spacing: 12

                                AuthScreenField {
                                    id: signUpEmail

                                    objectName: "signUpEmail"
                                    Layout.fillWidth: true
                                    label: qsTr("Email")
                                    text: authState.signUpEmail
                                    errorText: authState.signUpEmailError
                                    onEdited: text => authState.signUpEmail = text
                                    onAccepted: signUpPassword.input.forceActiveFocus()
                                }

                                AuthScreenField {
                                    id: signUpPassword

                                    objectName: "signUpPassword"
                                    Layout.fillWidth: true
                                    label: qsTr("Senha")
                                    password: true
                                    revealed: authState.showSignUpPasswords
                                    text: authState.signUpPassword
                                    errorText: authState.signUpPasswordError
                                    onEdited: text => authState.signUpPassword = text
                                    onRevealToggled: authState.showSignUpPasswords = !authState.showSignUpPasswords
                                    onAccepted: signUpConfirmation.input.forceActiveFocus()
                                }

                                AuthScreenField {
                                    id: signUpConfirmation

                                    objectName: "signUpConfirmation"
                                    Layout.fillWidth: true
                                    label: qsTr("Confirmar senha")
                                    password: true
                                    revealed: authState.showSignUpPasswords
                                    text: authState.signUpConfirmation
                                    errorText: authState.signUpConfirmationError
                                    onEdited: text => authState.signUpConfirmation = text
                                    onRevealToggled: authState.showSignUpPasswords = !authState.showSignUpPasswords
                                    // Enter never submits the sign-up; it only moves on.
                                    onAccepted: createAccount.forceActiveFocus()
                                }

                                AuthScreenButton {
                                    id: createAccount

                                    objectName: "signUpButton"
                                    Layout.fillWidth: true
                                    Layout.topMargin: 4
                                    text: qsTr("Criar conta")
                                    running: authState.busy
                                    onClicked: authState.signup()
                                }

                                AuthScreenDivider {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 4
                                    text: qsTr("ou cadastre-se com")
                                }

                                AuthScreenGoogleButton {
                                    Layout.fillWidth: true
                                    running: authState.googleBusy
                                    enabled: !authState.busy && !authState.googleBusy
                                    onClicked: authState.loginWithGoogle()
                                }
                            }

                            ColumnLayout {
                                id: successView

                                objectName: "successView"
                                width: parent.width
                                visible: tabArea.current === successView
                                spacing: 12

                                AuthScreenIcon {
                                    Layout.alignment: Qt.AlignHCenter
                                    Layout.topMargin: 8
                                    size: 64
                                    color: Theme.primary
                                    path: "M12 19c0-3.87 3.13-7 7-7 1.08 0 2.09.25 3 .68V6c0-1.1-.9-2-2-2H4c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h8.08c-.05-.33-.08-.66-.08-1zM4 6l8 5 8-5v2l-8 5-8-5V6zm13.34 16l-3.54-3.54 1.41-1.41 2.12 2.12 4.24-4.24L23 16.34 17.34 22z"
                                    Accessible.role: Accessible.Graphic
                                    Accessible.name: qsTr("Email enviado")
                                }

                                Label {
                                    Layout.alignment: Qt.AlignHCenter
                                    text: qsTr("Verifique seu email")
                                    color: Theme.textOnSurface
                                    font.pixelSize: 20
                                    font.bold: true
                                }

                                Label {
                                    objectName: "confirmationSent"
                                    Layout.fillWidth: true
                                    text: authState.confirmationSentText
                                    color: Theme.textOnSurface
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.Wrap
                                }

                                Button {
                                    Layout.alignment: Qt.AlignHCenter
                                    Layout.bottomMargin: 8
                                    flat: true
                                    text: qsTr("Ir para o login")
                                    font.capitalization: Font.MixedCase
                                    Material.foreground: Theme.primary
                                    Accessible.name: text
                                    onClicked: authState.goToLogin()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
