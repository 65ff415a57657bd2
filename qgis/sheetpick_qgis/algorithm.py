"""The base of the provider's algorithms: texts, icon, help."""

import os

from qgis.core import QgsProcessingAlgorithm
from qgis.PyQt.QtGui import QIcon

from .core import tr

ICONS = os.path.join(os.path.dirname(__file__), 'icons')


class Texts:
    """Name, icon and translated texts of an algorithm of the provider (a
    mix-in, so that algorithms of other QGIS bases share it)."""
    ID = ''
    ICON = ''

    def tr(self, text):
        return tr(text)

    def name(self):
        return self.ID

    def createInstance(self):
        return type(self)()

    def icon(self):
        return QIcon(os.path.join(ICONS, self.ICON))

    def svgIconPath(self):
        return os.path.join(ICONS, self.ICON)


class SheetAlgorithm(Texts, QgsProcessingAlgorithm):
    pass
