;?<?xml version="1.0" encoding="utf-8" ?>
<ogr:FeatureCollection
     gml:id="aFeatureCollection"
     xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
     xsi:schemaLocation="http://ogr.maptools.org/ seed11-4284.xsd"
     xmlns:ogr="http://ogr.maptools.org/"
     xmlns:gml="http://www.opengis.net/gml/3.2">
  <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4284"><gml:lowerCorner>55.7 30.0</gml:lowerCorner><gml:upperCorner>65.1 179.9</gml:upperCorner></gml:Envelope></gml:boundedBy>
                                                                                                                                                                 
  <ogr:featureMember>
    <ogr:seed gml:id="seed.0">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4284"><gml:lowerCorner>55.77 37.624</gml:lowerCorner><gml:upperCorner>55.77 37.624</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4284" gml:id="seed.geom.0"><gml:pos>55.77 37.624</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:name>mark</ogr:name>
    </ogr:seed>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:seed gml:id="seed.1">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4284"><gml:lowerCorner>55.7 37.5</gml:lowerCorner><gml:upperCorner>55.9 38.2</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:LineString srsName="urn:ogc:def:crs:EPSG::4284" gml:id="seed.geom.1"><gml:posList>55.7 37.5 55.9 37.9 55.8 38.2</gml:posList></gml:LineString></ogr:geometryProperty>
      <ogr:name>walk</ogr:name>
    </ogr:seed>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:seed gml:id="seed.2">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4284"><gml:lowerCorner>59 30</gml:lowerCorner><gml:upperCorner>60 31</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Polygon srsName="urn:ogc:def:crs:EPSG::4284" gml:id="seed.geom.2"><gml:exterior><gml:LinearRing><gml:posList>59 30 59 31 60 31 60 30 59 30</gml:posList></gml:LinearRing></gml:exterior><gml:interior><gml:LinearRing><gml:posList>59.2 30.2 59.2 30.4 59.4 30.4 59.2 30.2</gml:posList></gml:LinearRing></gml:interior></gml:Polygon></ogr:geometryProperty>
      <ogr:name>field</ogr:name>
    </ogr:seed>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:seed gml:id="seed.3">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4284"><gml:lowerCorner>65.1 179.9</gml:lowerCorner><gml:upperCorner>65.1 179.9</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4284" gml:id="seed.geom.3"><gml:pos>65.1 179.9</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:name>east</ogr:name>
    </ogr:seed>
  </ogr:featureMember>
</ogr:FeatureCollection>
