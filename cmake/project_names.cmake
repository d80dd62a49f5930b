# The project's own names, set once for every build (the browser's too), and not options: its
# site, the reverse-DNS id of the desktop application under the site's domain (the desktop
# entry, the AppStream data and the icons are named by it), and the package's maintainer. The
# site is the browser build served at that address, so the AppStream screenshot is its poster.
set(NOCARRIER_DOMAIN "suxboard.org")
set(NOCARRIER_HOMEPAGE "https://nocarrier.${NOCARRIER_DOMAIN}/")
set(NOCARRIER_APP_ID "org.suxboard.nocarrier")
set(NOCARRIER_MAINTAINER "nocarrier developers <nocarrier@${NOCARRIER_DOMAIN}>")
