"""The Processing provider "SheetPick"."""

import os

from qgis.core import QgsProcessingProvider
from qgis.PyQt.QtGui import QIcon

from .algorithm import ICONS
from .core import tr
from .features import MapSheetsForFeatures
from .grid import SheetGridForExtent
from .names import SheetOutlineFromNames
from .sheetfield import AddSheetNameField


class SheetPickProvider(QgsProcessingProvider):
    def id(self):
        return 'sheetpick'

    def name(self):
        return tr('SheetPick')

    def longName(self):
        return tr('SheetPick: topographic map sheets')

    def icon(self):
        return QIcon(self.svgIconPath())

    def svgIconPath(self):
        return os.path.join(ICONS, 'sheetpick.svg')

    def loadAlgorithms(self):
        for algorithm in (MapSheetsForFeatures(), SheetOutlineFromNames(), SheetGridForExtent(),
                          AddSheetNameField()):
            self.addAlgorithm(algorithm)
