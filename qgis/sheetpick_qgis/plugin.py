"""The plugin: installs the translation and registers the provider."""

import os

from qgis.core import QgsApplication
from qgis.PyQt.QtCore import QCoreApplication, QLocale, QTranslator

I18N = os.path.join(os.path.dirname(__file__), 'i18n')

_translator = None


def install_translation():
    """Loads i18n/sheetpick_<language>.qm for the language QGIS runs in; with
    none for that language the texts stay English."""
    global _translator
    if _translator is not None:
        return
    locale = QgsApplication.locale() or QLocale().name()
    translator = QTranslator()
    if translator.load('sheetpick_' + locale[:2], I18N):
        QCoreApplication.installTranslator(translator)
        _translator = translator


class SheetPickPlugin:
    def __init__(self, iface):
        self.iface = iface
        self.provider = None
        install_translation()

    def initProcessing(self):
        # QGIS calls this at start-up for a plugin with a Processing provider,
        # and the desktop calls initGui as well: register the provider once.
        if self.provider is not None:
            return
        from . import expressions
        from .provider import SheetPickProvider
        self.provider = SheetPickProvider()
        QgsApplication.processingRegistry().addProvider(self.provider)
        expressions.register()

    def initGui(self):
        self.initProcessing()

    def unload(self):
        if self.provider is not None:
            from . import expressions
            QgsApplication.processingRegistry().removeProvider(self.provider)
            expressions.unregister()
            self.provider = None
