"""The plugin as files: every text has its Russian translation, the
compiled translation answers in Russian, the zip holds what the plugin
manager needs, and `cmake --install` lays the plugin out."""

import ast
import configparser
import os
import pathlib
import subprocess
import xml.etree.ElementTree as ET
import zipfile

from qgis.PyQt.QtCore import QTranslator

SOURCE = pathlib.Path(os.environ['SHEETPICK_QGIS_SOURCE']) / 'sheetpick_qgis'
BUILT = pathlib.Path(os.environ['SHEETPICK_QGIS_PLUGIN_PARENT']) / 'sheetpick_qgis'
ZIP = pathlib.Path(os.environ['SHEETPICK_QGIS_PLUGIN_ZIP'])


def texts_in_code():
    found = set()
    for path in SOURCE.glob('*.py'):
        for node in ast.walk(ast.parse(path.read_text(encoding='utf-8'))):
            if (isinstance(node, ast.Call) and node.args
                    and getattr(node.func, 'attr', getattr(node.func, 'id', None)) == 'tr'):
                text = node.args[0]
                if isinstance(text, ast.Name) and text.id == 'text':
                    continue  # the method that passes its text on
                assert isinstance(text, ast.Constant), f'{path}: tr() of a non-literal'
                found.add(text.value)
    return found


def test_every_text_has_a_finished_russian_translation():
    tree = ET.parse(SOURCE / 'i18n' / 'sheetpick_ru.ts')
    translated = {}
    for message in tree.iter('message'):
        translation = message.find('translation')
        assert translation.get('type') is None, message.findtext('source')
        translated[message.findtext('source')] = translation.text
    code = texts_in_code()
    assert len(code) > 30
    assert code <= set(translated), code - set(translated)
    for source in code:
        text = translated[source]
        assert text and text != source or source == 'SheetPick', source
        assert text.count('{}') == source.count('{}'), source


def test_compiled_translation_answers_in_russian():
    translator = QTranslator()
    assert translator.load('sheetpick_ru', str(BUILT / 'i18n'))
    assert translator.translate('SheetPick', 'Map sheets for features') == 'Листы карт для объектов'
    assert translator.translate('SheetPick', 'Sheet grid for an extent') == 'Сетка листов на охват'


def test_zip_for_the_plugin_manager():
    with zipfile.ZipFile(ZIP) as archive:
        names = archive.namelist()
        assert all(n.startswith('sheetpick_qgis/') for n in names)
        assert not any('__pycache__' in n for n in names)
        for needed in ('__init__.py', 'metadata.txt', 'i18n/sheetpick_ru.qm',
                       'icons/sheetpick.svg'):
            assert 'sheetpick_qgis/' + needed in names
        metadata = configparser.ConfigParser()
        metadata.read_string(archive.read('sheetpick_qgis/metadata.txt').decode('utf-8'))
    general = metadata['general']
    for key in ('name', 'description', 'about', 'version', 'qgisMinimumVersion', 'author'):
        assert general[key], key
    assert general['hasProcessingProvider'] == 'yes'
    assert general['version'][0].isdigit()
    assert 'sheetpick_qgis/' + general['icon'] in names


def test_cmake_install_lays_out_the_plugin(tmp_path):
    build = BUILT.parent.parent
    subprocess.run(['cmake', '--install', str(build), '--component', 'qgis',
                    '--prefix', '/opt/sheetpick'], check=True, capture_output=True,
                   env=dict(os.environ, DESTDIR=str(tmp_path)))
    installed = sorted(p for p in tmp_path.rglob('metadata.txt'))
    assert len(installed) == 1
    folder = installed[0].parent
    assert folder.name == 'sheetpick_qgis'
    with zipfile.ZipFile(ZIP) as archive:
        in_zip = sorted(n[len('sheetpick_qgis/'):] for n in archive.namelist())
    assert sorted(str(p.relative_to(folder)) for p in folder.rglob('*') if p.is_file()) == in_zip
